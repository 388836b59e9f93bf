/*
 * Reads words one code point at a time with string::unicode::next, which advances the position it
 * is given, and writes with string::append_utf8. Case tests and mappings come from ICU's
 * u_isupper, u_islower, u_tolower and u_toupper. lower_first and upper_first share map_first,
 * which changes only the first code point.
 */
#include "language/word_case.h"

#include <unicode/uchar.h>

#include "foundation/utf8.h"

namespace qor {
namespace word_case {
namespace {

using string::unicode::next;

template <typename Map>
std::string map_first(std::string const& word, Map map) {
  // An empty word comes back unchanged. Otherwise the mapped first code point is re-encoded and
  // the remaining bytes are copied as they are, so the byte length can change when the mapping
  // changes the code point's UTF-8 length.
  if (word.empty()) return word;
  char const* position = word.data();
  char const* const end = position + word.size();
  auto const c = static_cast<UChar32>(next(position, end));
  std::string result;
  result.reserve(word.size() + 2);
  string::append_utf8(static_cast<std::uint32_t>(map(c)), result);
  result.append(position, end);
  return result;
}

}  // namespace

std::uint32_t first_char(std::string const& word) {
  char const* position = word.data();
  return word.empty() ? 0 : next(position, position + word.size());
}

bool first_is_upper(std::string const& word) {
  return !word.empty() && u_isupper(static_cast<UChar32>(first_char(word)));
}

bool second_is_lower(std::string const& word) {
  char const* position = word.data();
  char const* const end = position + word.size();
  if (position == end) return false;
  next(position, end);
  // The first code point is skipped; a one-code-point word has no second and gives false.
  return position != end && u_islower(static_cast<UChar32>(next(position, end)));
}

bool is_one_char(std::string const& word) {
  char const* position = word.data();
  char const* const end = position + word.size();
  if (position == end) return false;
  next(position, end);
  return position == end;
}

// Decodes every code point only for next's error on malformed input; the decoded values are
// discarded.
void check_utf8(std::string const& word) {
  char const* position = word.data();
  char const* const end = position + word.size();
  while (position != end) next(position, end);
}

std::string lower_first(std::string const& word) { return map_first(word, u_tolower); }

std::string upper_first(std::string const& word) { return map_first(word, u_toupper); }

// Each code point is mapped on its own by simple lowercasing, so none becomes several, and the
// result is rebuilt whole.
std::string lower_all(std::string const& word) {
  std::string result;
  result.reserve(word.size());
  char const* position = word.data();
  char const* const end = position + word.size();
  while (position != end) {
    string::append_utf8(static_cast<std::uint32_t>(u_tolower(static_cast<UChar32>(next(position, end)))),
                        result);
  }
  return result;
}

}  // namespace word_case
}  // namespace qor
