// Raw lexicon entries: texts wrapped in three double quotes, which the
// compiler stores and builds without rewriting; the quotes go only when the
// lexicon transducer is built.

#ifndef ZENTAK_COMPILER_FRONTEND_RAW_LEXICON_ENTRY_H_
#define ZENTAK_COMPILER_FRONTEND_RAW_LEXICON_ENTRY_H_

#include <string>

namespace qor {
namespace compiler {

// True when `text` begins and ends with three double quotes (the same three
// may count for both).
bool is_raw_lexicon_entry(std::string const& text);

// Replaces a raw `text` by what stands between its leading and its trailing
// three quotes: """x""" gives x. A raw text of three to five bytes, whose
// quotes overlap, keeps what follows its first three bytes ("""" gives ").
// Any other text stays as it is.
void strip_raw_lexicon_entry(std::string& text);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_RAW_LEXICON_ENTRY_H_
