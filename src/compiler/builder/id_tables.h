// The small tables that a domain build keeps beside its transducers (the
// ids of tokens, concepts and captures, the source files of the rules), and
// their stored text form: one compact JSON value per table, which the
// runtime reads back when it loads or profiles a domain.

#ifndef ZENTAK_COMPILER_BUILDER_ID_TABLES_H_
#define ZENTAK_COMPILER_BUILDER_ID_TABLES_H_

#include <iosfwd>
#include <map>
#include <string>

namespace qor {
namespace compiler {

// Text to text, such as the source files of a domain's rules by source id.
// Stored as a JSON object of strings; "null" when empty.
using StringStringMap = std::map<std::string, std::string>;

// Writes the stored form; the stream's field width, when not 0, indents it
// as the JSON library does. Text that is not UTF-8 raises the JSON library's
// error.
void ostream(StringStringMap const& table, std::ostream& out);

// Replaces the table by the one stored in the whole of `in`. Text that is
// not JSON raises the JSON library's parse error. JSON of another form (not
// an object of strings, nor null) leaves the table as it was and writes
// "Invalid json stream StringStringMap" and the JSON library's message as
// one line on standard output. Of two members with one name the first
// counts.
void istream(StringStringMap& table, std::istream& in);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_ID_TABLES_H_
