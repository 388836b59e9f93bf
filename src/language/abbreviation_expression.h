// The expression sources of a language's abbreviations, apostrophe forms and
// measures: each a resource file of one pattern per line in the rule
// language's notation, plus an optional companion of the user's own (the
// file name followed by ".user"), joined into one alternation.
//
// In a resource file, blanks around a line (bytes 0x00 to 0x0D and spaces)
// are dropped, and empty lines and lines that start with "#" are skipped:
//
//   # titles
//   Mr\.
//   Dr\.
//
// gives "Mr\.|Dr\.". Patterns are taken as written: nothing is escaped,
// sorted or merged.

#ifndef ZENTAK_LANGUAGE_ABBREVIATION_EXPRESSION_H_
#define ZENTAK_LANGUAGE_ABBREVIATION_EXPRESSION_H_

#include <string>
#include <vector>

namespace qor {
namespace core {

// The kept lines of `files`, in file and line order, joined by "|". A file
// that does not exist is skipped with the warning "Abbreviation file not
// found: <path>"; one that exists but is no regular file (a FIFO, socket,
// device or folder) or cannot be read throws std::runtime_error
// "can not open file <path>", without waiting on it.
std::string generate_abbreviation_expression(std::vector<std::string> const& files);

// generate_abbreviation_expression(), checked by compiling it. Throws
// qor::Exception "Could not load regex pattern invalid expression: <error>in
// [<file>, ...]" when it does not compile.
std::string build_abbreviation_expression(std::vector<std::string> const& files);

// The checked expression of `file` and, when it exists, `file` + ".user".
std::string build_abbreviation_expression(std::string const& file);

}  // namespace core
}  // namespace qor

#endif  // ZENTAK_LANGUAGE_ABBREVIATION_EXPRESSION_H_
