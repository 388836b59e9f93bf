// Splitting a string into pieces at separator characters, and joining pieces
// back into one string.
//
// Piece rules shared by every split:
// - The pieces are the texts between separators, including the text before
//   the first and after the last one, so a separator at either end gives an
//   empty piece there.
// - With one separator character, a run of separators counts as one, whatever
//   `drop_empty` says: ",a,,b," split at ',' gives "", "a", "b", "".
// - With a list of separators (a NUL-terminated string), every separator ends
//   a piece: ",a,,b," split at "," gives "", "a", "", "b", "".
// - `drop_empty` leaves empty pieces out.
// The overloads that take a vector append to what it already holds.

#ifndef ZENTAK_FOUNDATION_SPLIT_JOIN_H_
#define ZENTAK_FOUNDATION_SPLIT_JOIN_H_

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "zentak/string_split.h"

namespace qor {
namespace string {

// Empty input gives one empty piece unless `drop_empty`.
void split_vector(std::vector<std::string>& pieces, std::string_view text, char separator,
                  bool drop_empty = false);
void split_vector(std::vector<std::string>& pieces, std::string::const_iterator first,
                  std::string::const_iterator last, char separator, bool drop_empty = false);
std::vector<std::string> split_vector(std::string::const_iterator first,
                                      std::string::const_iterator last, char separator,
                                      bool drop_empty = false);
void split_vector(std::vector<std::string>& pieces, std::string::const_iterator first,
                  std::string::const_iterator last, char const* separators,
                  bool drop_empty = false);
void split_vector(std::vector<std::string>& pieces, std::string const& text,
                  char const* separators, bool drop_empty = false);

// Empty input gives an empty vector; split_vector(text, char separator,
// drop_empty) is the public header's.
std::vector<std::string> split_vector(std::string const& text, char const* separators,
                                      bool drop_empty = false);

// Replaces the contents of `pieces` with the pieces of `text` (runs of
// `separator` merged, empty end pieces kept). Empty input leaves `pieces` as
// it was.
void split_set(std::set<std::string>& pieces, std::string const& text, char separator);

// The items from index `from` up to but excluding `to`, with `separator`
// between them. A negative bound counts from the end (bound + count + 1, so
// -1 means through the last item); bounds outside the items are clamped to
// them, and an empty selection gives an empty string.
std::string join(std::vector<std::string> const& items, std::string const& separator,
                 int from = 0, int to = -1);
std::string join(std::set<std::string> const& items, std::string const& separator, int from = 0,
                 int to = -1);

}  // namespace string
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_SPLIT_JOIN_H_
