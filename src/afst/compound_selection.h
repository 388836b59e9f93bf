// Choosing among the decompositions that the compound search found for a
// word.

#ifndef ZENTAK_AFST_COMPOUND_SELECTION_H_
#define ZENTAK_AFST_COMPOUND_SELECTION_H_

#include <string>
#include <vector>

#include "afst/compound_part.h"

namespace qor {
namespace afst {

// Removes, keeping the order of the rest, every decomposition that has no
// parts or a genitive or definite part (has_invalid_tags) before its last.
void filter_genetives(std::vector<Decomposition>& decompositions);

// Fewer parts first.
struct SortByNumberOfParts {
  bool operator()(const Decomposition& a, const Decomposition& b) const {
    return a.size() < b.size();
  }
};

// Leaves the most likely decomposition(s) of `word` in `decompositions`:
// - none, or only one-part ones among the fewest: -1, the list emptied (a
//   single lexicon word is no compound);
// - a single decomposition of several parts: 0, kept;
// - otherwise the list is ordered by number of parts, the order of the
//   search kept among equals, and the first two, A and B, decide: fewer
//   parts in A keeps A (1). With equally many, their parts are compared in
//   turn by stem length; the first that differs decides: at the first part
//   both stay (2); later, the one whose stem continues the stems agreed so
//   far as `word` spells them is kept (1), else both stay (2); at the last
//   part, failing that, a noun head ("+N..." of more than two bytes) in A,
//   or in B when A has no tags, is kept (1), or every decomposition stays
//   (their count). When all parts agree, both stay (2).
// The prefix tests compare bytes.
int get_most_likely_components(const std::string& word,
                               std::vector<Decomposition>& decompositions);

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_COMPOUND_SELECTION_H_
