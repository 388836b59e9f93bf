/*
 * Detects raw entries by comparing both the first and the last three bytes with three double
 * quotes.
 */
#include "compiler/passes/raw_lexicon_entry.h"

namespace qor {
namespace compiler {

bool is_raw_lexicon_entry(std::string const& text) {
  static char const quotes[] = "\"\"\"";
  return text.size() >= 3 && text.compare(0, 3, quotes) == 0 &&
         text.compare(text.size() - 3, 3, quotes) == 0;
}

}  // namespace compiler
}  // namespace qor
