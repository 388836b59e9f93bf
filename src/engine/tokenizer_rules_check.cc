#include "engine/tokenizer_rules_check.h"

#include <cstddef>

namespace qor {
namespace {

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The length of the code point whose first byte is at `at`.
std::size_t code_point_length(std::string_view text, std::size_t at) {
  std::size_t end = at + 1;
  while (end < text.size() && is_continuation(text[end])) ++end;
  return end - at;
}

// True when a line ends at `at`: CR, LF, NEL (U+0085) or LS (U+2028), as ICU
// ends comments.
bool ends_line(std::string_view text, std::size_t at) {
  std::string_view const rest = text.substr(at);
  return rest[0] == '\r' || rest[0] == '\n' || rest.substr(0, 2) == "\xC2\x85" ||
         rest.substr(0, 3) == "\xE2\x80\xA8";
}

}  // namespace

std::optional<RulePlace> find_unclosed_quote(std::string_view rules) {
  std::optional<RulePlace> open;
  RulePlace place{1, 0};
  int set_depth = 0;
  int escaped = 0;  // code points still to take as escaped
  bool comment = false;
  for (std::size_t at = 0; at < rules.size(); at += code_point_length(rules, at)) {
    char const c = rules[at];
    if (c == '\n') {
      ++place.line;
      place.offset = 0;
    } else {
      ++place.offset;
    }
    if (escaped > 0) {
      --escaped;
      continue;
    }
    if (comment) {
      comment = !ends_line(rules, at);
      continue;
    }
    if (c == '\'') {
      if (at + 1 < rules.size() && rules[at + 1] == '\'') {
        escaped = 1;  // "''": a quote character, in or out of a literal
      } else if (open) {
        open.reset();
      } else {
        open = place;
      }
    } else if (open) {
      continue;
    } else if (c == '\\') {
      // "\cX" escapes the control character X.
      escaped = at + 1 < rules.size() && rules[at + 1] == 'c' ? 2 : 1;
    } else if (c == '[') {
      ++set_depth;
    } else if (c == ']' && set_depth > 0) {
      --set_depth;
    } else if (c == '#' && set_depth == 0) {
      comment = true;
    }
  }
  return open;
}

}  // namespace qor
