// Whether a lexicon entry is a pattern rather than a plain text: lexicon
// building gives pattern entries distinct end markers, and the result store
// checks them for costly shapes.

#ifndef ZENTAK_COMPILER_PASSES_WILDCARDS_H_
#define ZENTAK_COMPILER_PASSES_WILDCARDS_H_

#include <cstddef>

namespace qor {
namespace compiler {

// True as soon as one of ( * + . ? [ \ { | occurs; ")", "]", "}", "^", "$"
// and bytes from 0x80 up never count. False for the empty text.
bool has_wildcards(char const* text);                       // zero-terminated
bool has_wildcards(char const* text, std::size_t length);   // counted

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_PASSES_WILDCARDS_H_
