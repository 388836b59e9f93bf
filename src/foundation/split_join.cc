/*
 * Every split hands its range and a separator predicate to split_detail::split_pieces, with the
 * merge flag fixed by the kind of separator: kMergeSingle for one character, kMergeList for a
 * list. The vector overloads append to the vector they are given. split_set splits into a scratch
 * vector and then replaces the whole set. Both join overloads go through join_range, which
 * normalises the bounds before building the string. Only split_set and the overload that returns a
 * vector for a separator list skip split_pieces when the text is empty.
 */
#include "foundation/split_join.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "zentak/string_split.h"

namespace qor {
namespace string {

namespace {

auto matches(char separator) {
  return [separator](char c) { return c == separator; };
}

// The lambda keeps the pointer, not a copy, so `separators` must be a non-null NUL-terminated
// string that lives through the split.
auto matches_any(char const* separators) {
  // strchr would also find the terminating NUL, which is no separator.
  return [separators](char c) { return c != '\0' && std::strchr(separators, c) != nullptr; };
}

// Every separator of a list ends a piece; merging its runs would only drop
// pieces that `drop_empty` drops anyway.
constexpr bool kMergeSingle = true;
constexpr bool kMergeList = false;

template <typename Items>
std::string join_range(Items const& items, std::string const& separator, int from, int to) {
  int const count = static_cast<int>(items.size());
  // Worked bounds for three items: from 0 and to -1 give to 3, all items; from -2 gives 2, the
  // last item only; to 10 clamps to 3.
  if (from < 0) from += count + 1;
  if (to < 0) to += count + 1;
  // A bound below -(count + 1) is still negative here and clamps to 0.
  from = std::max(from, 0);
  to = std::min(to, count);
  std::string result;
  // This also keeps an empty container from being dereferenced below.
  if (from >= to) return result;
  // std::next walks a set item by item, so the set overload is linear in `to`.
  auto item = std::next(items.begin(), from);
  auto const end = std::next(items.begin(), to);
  result = *item;
  for (++item; item != end; ++item) result.append(separator).append(*item);
  return result;
}

}  // namespace

void split_vector(std::vector<std::string>& pieces, std::string_view text, char separator,
                  bool drop_empty) {
  split_detail::split_pieces(pieces, text.begin(), text.end(), matches(separator), kMergeSingle,
                             drop_empty);
}

void split_vector(std::vector<std::string>& pieces, std::string::const_iterator first,
                  std::string::const_iterator last, char separator, bool drop_empty) {
  split_detail::split_pieces(pieces, first, last, matches(separator), kMergeSingle, drop_empty);
}

std::vector<std::string> split_vector(std::string::const_iterator first,
                                      std::string::const_iterator last, char separator,
                                      bool drop_empty) {
  std::vector<std::string> pieces;
  split_detail::split_pieces(pieces, first, last, matches(separator), kMergeSingle, drop_empty);
  return pieces;
}

void split_vector(std::vector<std::string>& pieces, std::string::const_iterator first,
                  std::string::const_iterator last, char const* separators, bool drop_empty) {
  split_detail::split_pieces(pieces, first, last, matches_any(separators), kMergeList, drop_empty);
}

void split_vector(std::vector<std::string>& pieces, std::string const& text, char const* separators,
                  bool drop_empty) {
  split_detail::split_pieces(pieces, text.begin(), text.end(), matches_any(separators), kMergeList,
                             drop_empty);
}

std::vector<std::string> split_vector(std::string const& text, char const* separators,
                                      bool drop_empty) {
  std::vector<std::string> pieces;
  if (!text.empty()) {
    split_detail::split_pieces(pieces, text.begin(), text.end(), matches_any(separators),
                               kMergeList, drop_empty);
  }
  return pieces;
}

void split_set(std::set<std::string>& pieces, std::string const& text, char separator) {
  if (text.empty()) return;
  std::vector<std::string> split;
  // Runs of `separator` merge and empty pieces are kept, so a separator at either end adds "" to
  // the set.
  split_detail::split_pieces(split, text.begin(), text.end(), matches(separator), kMergeSingle,
                             false);
  // The set drops duplicate pieces, moving them avoids copies, and anything the set held before is
  // gone.
  pieces = std::set<std::string>(std::make_move_iterator(split.begin()),
                                 std::make_move_iterator(split.end()));
}

std::string join(std::vector<std::string> const& items, std::string const& separator, int from,
                 int to) {
  return join_range(items, separator, from, to);
}

std::string join(std::set<std::string> const& items, std::string const& separator, int from,
                 int to) {
  return join_range(items, separator, from, to);
}

}  // namespace string
}  // namespace qor
