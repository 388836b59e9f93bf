/*
 * Byte-wise helpers over std::string and std::string_view. The predicates only read, and the
 * cleaners edit their argument in place. replace_all builds its result once and swaps it in.
 */
#include "foundation/string_utils.h"

#include <algorithm>

namespace qor {
namespace string {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

bool starts_with(std::string const& text, std::string_view affix) {
  return std::string_view(text).substr(0, affix.size()) == affix;
}

bool ends_with(std::string const& text, std::string_view affix) {
  // The size test comes first because substr with a start beyond the size throws
  // std::out_of_range.
  return text.size() >= affix.size() &&
         std::string_view(text).substr(text.size() - affix.size()) == affix;
}

bool iequals(std::string const& a, std::string const& b) {
  // std::equal with three iterators reads `b` for the length of `a`, so the sizes must agree
  // first.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

size_t findn(std::string const& text, char c, int n) {
  if (n <= 0) return 0;
  size_t position = 0;
  for (int i = 0; i < n; ++i) {
    // Searching from position + 1 skips index 0 and every match already found: in "a,b,c" with n
    // 2, the searches start at 1 and then 2, giving 3.
    position = text.find(c, position + 1);
    if (position == std::string::npos) return text.size();
  }
  return position;
}

std::string strip_quotes(std::string const& text) {
  // With two bytes or more starting with '"', "\"ab\"" gives ab and "\"ab" gives a, since the last
  // byte is dropped unchecked.
  if (text.size() > 1 && text.front() == '"') return text.substr(1, text.size() - 2);
  return text;
}

std::string trim_blanks(std::string_view text) {
  auto const blank = [](char c) { return c == ' ' || static_cast<unsigned char>(c) <= 0x0D; };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // An empty `from` would match at every position without moving on.
  if (from.empty()) return;
  size_t match = text.find(from);
  if (match == std::string::npos) return;
  // Searching on after each inserted text is the same as one left-to-right
  // pass over the original, so build the result once instead of shifting the
  // tail at every match.
  std::string result;
  result.reserve(text.size());
  size_t copied = 0;
  for (; match != std::string::npos; match = text.find(from, copied)) {
    result.append(text, copied, match - copied).append(to);
    // Resuming after the match means overlapping matches are not counted: "aaa" with "aa" has one.
    copied = match + from.size();
  }
  result.append(text, copied, std::string::npos);
  text.swap(result);
}

void clean_multi_spaces(std::string& text) {
  auto const both_spaces = [](char a, char b) { return a == ' ' && b == ' '; };
  // std::unique drops each space that follows a space, keeping the first of every run; tabs and
  // other blanks are untouched.
  text.erase(std::unique(text.begin(), text.end(), both_spaces), text.end());
}

void clean_dashes(std::string& text) {
  for (size_t at = text.find(" - "); at != std::string::npos; at = text.find(" - ", at)) {
    text.replace(at, 3, " ");
  }
}

void cleanup_crlf(std::string& text) {
  auto const is_line_break = [](char c) { return c == '\r' || c == '\n'; };
  text.erase(std::remove_if(text.begin(), text.end(), is_line_break), text.end());
}

}  // namespace string
}  // namespace qor
