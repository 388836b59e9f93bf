/*
 * Recognises slash-delimited values and compiles a pattern, after zek::convert_range rewrites its
 * bracket ranges, into a case-sensitive Regex.
 */
#include "document/rule_pattern.h"

#include "foundation/zek_range.h"

namespace qor {

bool is_slashed(std::string const& text) {
  return text.size() >= 2 && text.front() == '/' && text.back() == '/';
}

std::string between_slashes(std::string const& text) { return text.substr(1, text.size() - 2); }

Regex compile_rule_pattern(std::string const& text) {
  return Regex(zek::convert_range(text), false);
}

}  // namespace qor
