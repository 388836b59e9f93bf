/*
 * Recognises texts wrapped in three double quotes and strips those quotes, leaving every other
 * text as it is.
 */
#include "compiler/frontend/raw_lexicon_entry.h"

namespace qor {
namespace compiler {

bool is_raw_lexicon_entry(std::string const& text) {
  static char const quotes[] = "\"\"\"";
  return text.size() >= 3 && text.compare(0, 3, quotes) == 0 &&
         text.compare(text.size() - 3, 3, quotes) == 0;
}

void strip_raw_lexicon_entry(std::string& text) {
  if (!is_raw_lexicon_entry(text)) return;
  // With fewer than six bytes, size minus six would wrap around as an unsigned value, so only the
  // first three bytes are removed.
  if (text.size() < 6) {
    text.erase(0, 3);
    return;
  }
  text = text.substr(3, text.size() - 6);
}

}  // namespace compiler
}  // namespace qor
