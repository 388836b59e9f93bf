/*
 * Splitting a string at a separator character, inline so that the class
 * wrapper (which splits domain lists) needs no unexported symbol of the
 * library, while the library's own splitting (foundation/split_join.h) runs
 * the same loop.
 */

#ifndef ZENTAK_STRING_SPLIT_H_
#define ZENTAK_STRING_SPLIT_H_

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace qor {
namespace string {
namespace split_detail {

/*
 * Appends to `pieces` the texts between the separators of [first, last),
 * the text before the first and after the last separator included.
 * `merge_runs` makes a run of separators end a single piece; `drop_empty`
 * leaves empty pieces out.
 */
template <typename Iterator, typename IsSeparator>
void split_pieces(std::vector<std::string>& pieces, Iterator first, Iterator last,
                  IsSeparator is_separator, bool merge_runs, bool drop_empty) {
  Iterator piece_start = first;
  while (true) {
    Iterator const separator = std::find_if(piece_start, last, is_separator);
    if (!drop_empty || piece_start != separator) pieces.emplace_back(piece_start, separator);
    if (separator == last) return;
    piece_start = std::next(separator);
    if (merge_runs) piece_start = std::find_if_not(piece_start, last, is_separator);
  }
}

}  // namespace split_detail

/*
 * The pieces of `text` between `separator`s: a run of separators counts as
 * one, a separator at either end gives an empty piece there, and
 * `drop_empty` leaves empty pieces out. Empty input gives no piece:
 * "a,,b" gives "a", "b"; "a," gives "a", "".
 */
inline std::vector<std::string> split_vector(std::string const& text, char separator,
                                             bool drop_empty = false) {
  std::vector<std::string> pieces;
  if (!text.empty()) {
    split_detail::split_pieces(
        pieces, text.begin(), text.end(), [separator](char c) { return c == separator; }, true,
        drop_empty);
  }
  return pieces;
}

}  // namespace string
}  // namespace qor

#endif /* ZENTAK_STRING_SPLIT_H_ */
