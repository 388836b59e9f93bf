// A printable form of a lexicon entry or stem for diagnostics, so that tabs,
// control characters and symbols can be told apart in a message.

#ifndef ZENTAK_COMPILER_PASSES_UNICODE_PRINT_H_
#define ZENTAK_COMPILER_PASSES_UNICODE_PRINT_H_

#include <string>

namespace qor {
namespace compiler {
namespace analytics {

// `text` read code point by code point with the rule language's escapes
// resolved (\uXXXX and the like): letters and digits (ICU u_isalnum) and
// U+0020 to U+002F (space, "-", "." ...) are copied as UTF-8; every other
// code point becomes "<\u" + its value in lower-case hexadecimal without
// leading zeros + ">".
//
//   unicode_print("a\tb@c é-.") == "a<\u9>b<\u40>c é-."
//
// Invalid UTF-8 raises the UTF-8 reader's error.
std::string unicode_print(std::string const& text);

}  // namespace analytics
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_PASSES_UNICODE_PRINT_H_
