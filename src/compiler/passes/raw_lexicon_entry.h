// Raw lexicon entries: texts wrapped in three double quotes, which the
// compiler stores and builds without rewriting.

#ifndef ZENTAK_COMPILER_PASSES_RAW_LEXICON_ENTRY_H_
#define ZENTAK_COMPILER_PASSES_RAW_LEXICON_ENTRY_H_

#include <string>

namespace qor {
namespace compiler {

// True when `text` begins and ends with three double quotes (the same three
// may count for both).
bool is_raw_lexicon_entry(std::string const& text);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_PASSES_RAW_LEXICON_ENTRY_H_
