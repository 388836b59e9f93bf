// GCC 12 reports uninitialised members inside libstdc++'s own regex compiler
// (a false positive of its optimiser); keep the build log clean of it. Clang
// has no such warning and would warn about the unknown name.
#pragma GCC diagnostic push
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#pragma GCC diagnostic pop

#include "foundation/zek_range.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "foundation/utf8.h"

namespace qor {
namespace zek {
namespace {

bool is_one_of(uint32_t code_point, std::string_view set) {
  return code_point < 0x80 && set.find(static_cast<char>(code_point)) != std::string_view::npos;
}

bool is_surrogate(uint32_t code_point) { return code_point >= 0xD800 && code_point <= 0xDFFF; }

// Writes one code point of a range as a regular expression that matches it
// literally.
void append_range_member(uint32_t code_point, std::string& out) {
  if (is_one_of(code_point, "\\^$.|?*+()[]{}")) out += '\\';
  string::append_utf8(code_point, out);
}

// "U+0041": how the error names the ends of a range.
std::string code_point_name(uint32_t code_point) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code_point));
  return name;
}

// Converts the bracket expression that starts at `position` (just after its
// "[") and leaves `position` after its "]", or at `end` when it is not
// closed. `members` counts the range members the pattern expanded to so far.
void convert_bracket(char const*& position, char const* end, std::string& out,
                     size_t& members) {
  out += "(?:";
  bool first_item = true;
  auto const separate = [&] {
    if (!first_item) out += '|';
    first_item = false;
  };
  while (position != end && *position != ']') {
    char const* const item = position;
    if (*position == '\\') {
      separate();
      ++position;
      if (position != end) string::unicode::next(position, end);
      out.append(item, position);
      continue;
    }
    if (is_one_of(static_cast<unsigned char>(*position), "().[")) {
      separate();
      out += '\\';
      out += *position++;
      continue;
    }
    uint32_t const lower = string::unicode::next(position, end);
    bool const starts_range =
        end - position >= 2 && position[0] == '-' && position[1] != ']';
    if (!starts_range) {
      separate();
      out.append(item, position);
      continue;
    }
    ++position;
    uint32_t const upper = string::unicode::next(position, end);
    if (lower > upper) throw std::runtime_error("begin range is bigger then the end range.");
    members += upper - lower + 1;
    if (members > kMaxRangeMembers) {
      throw std::runtime_error("range " + code_point_name(lower) + "-" + code_point_name(upper) +
                               " expands the pattern past " + std::to_string(kMaxRangeMembers) +
                               " characters.");
    }
    for (uint32_t code_point = lower; code_point <= upper; ++code_point) {
      if (is_surrogate(code_point)) continue;
      separate();
      append_range_member(code_point, out);
    }
  }
  if (position != end) ++position;
  out += ')';
}

}  // namespace

std::string convert_range(std::string const& text) {
  std::string out;
  out.reserve(text.size() + 16);
  char const* position = text.data();
  char const* const end = position + text.size();
  size_t members = 0;
  while (position != end) {
    char const c = *position++;
    if (c == '[') {
      convert_bracket(position, end, out, members);
    } else if (c == ']') {
      throw std::runtime_error("invalid expression ] need to be escaped.");
    } else {
      out += c;
      if (c == '\\' && position != end) out += *position++;
    }
  }
  return out;
}

std::regex zek_regex(std::string const& text) {
  return std::regex(convert_range(text), std::regex::ECMAScript);
}

std::regex zek_regex_case_insenitive(std::string const& text) {
  return std::regex(convert_range(text), std::regex::ECMAScript | std::regex::icase);
}

}  // namespace zek
}  // namespace qor
