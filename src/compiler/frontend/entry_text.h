// Parser actions that clean the text of token entries, lexicon entries and
// decorators, and that turn code-point escapes and character classes into
// the form the later stages of the compiler read.

#ifndef ZENTAK_COMPILER_FRONTEND_ENTRY_TEXT_H_
#define ZENTAK_COMPILER_FRONTEND_ENTRY_TEXT_H_

#include <set>
#include <string>

#include "compiler/frontend/source_position.h"
#include "zentak/api.h"

namespace qor {
namespace compiler {
namespace parser {
namespace action {

// Characters whose backslash escape survives cleaning, so that the regular
// expression machinery of the later stages still sees it.
extern std::set<char> const regex_escape_set;          // 15 characters
extern std::set<char> const token_entry_escape_set;    // regex set, ' " =
extern std::set<char> const lexicon_entry_escape_set;  // regex set, ' "

// Accepted names of "[:name:]" classes. Exported from the library, and
// named in src/libzentak.map.
extern ZENTAK_EXPORT std::set<std::string> const possible_character_properties;

// `text` without blank bytes (0x20, 0x00-0x0D) at either end.
std::string trim_blank_bytes(std::string const& text);

// Cleans `text` in place with the regex escape set and returns a copy;
// refused escapes are not reported.
std::string cleanup_entry(std::string& text);
std::string on_decorator(std::string& text);

// Clean `text` in place with the token (lexicon) entry escape set. A refused
// escape files a warning with code 64 quoting the source of `range`, at the
// range's line and column. Always true.
bool cleanup_location_token_entry(SourceRange const& range, std::string& text);
bool cleanup_location_lexicon_entry(SourceRange const& range, std::string& text);

// The UTF-8 form of the code point written as hexadecimal `digits`.
std::string hex_to_string(std::string const& digits);

// The stored form of a class text: a known "[:name:]" unchanged,
// "[:range(content):]" as "[:#content#:]" with its escapes resolved, and
// "[:none:]" after filing an error, at the start of `where` (the class in
// the source), for anything else.
std::string check_character_class(std::string const& text, SourceRange const& where);

}  // namespace action
}  // namespace parser
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_ENTRY_TEXT_H_
