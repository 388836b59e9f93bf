// The decompositions of a token that the compound lookups choose from,
// found without following every route through it.
//
// match_section (afst/compound_search.h) follows every route, one lexicon
// walk per step, so its work grows with the number of decompositions, which
// grows exponentially with the token's length: "haus" with four analyses
// written twelve times over has 4^12 routes. The lookups need only the
// decompositions that the selection (get_most_likely_components) reads, in
// its order: fewer parts first, then the order in which match_section finds
// them. This search walks the lexicon once from each position the token's
// routes reach, once per depth rule (at the start, behind one component,
// behind more), and keeps for each the first ways to finish the token from
// there; routes that share an end share its parts.
//
//   std::vector<Decomposition> found = preferred_decompositions(
//       lexicon, "haustür", kDefaultMaxComponents, InnerGenitives::kDropped);
//   get_most_likely_components(word, found);  // as over the full search
//
// Cost: at most two lexicon walks per position and depth rule (the second
// behind a linking character), over the positions that routes of at most
// max_components + 1 components reach, so at most (max_components + 1)
// times the longest lexicon word into the token; then, per position, work
// and memory in proportion to its candidates times
// kMaxCompoundDecompositions.
//
// The search keeps its lists in storage of the calling thread, reused by
// its next search, so calls on different threads share nothing.
//
// Malformed UTF-8 where a walk reads raises the UTF-8 library's errors; the
// walks may read a little further than match_section would have before its
// component limit stopped it.

#ifndef ZENTAK_AFST_COMPOUND_RANKING_H_
#define ZENTAK_AFST_COMPOUND_RANKING_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "afst/compound_part.h"

namespace qor {
namespace afst {

class AFst;

// The most decompositions one token yields, and so the most readings a
// compound lookup gives it. Ordinary compounds have one or two; a token
// with more is a repetition ("haushaushaus...", each "haus" of several
// analyses), whose decompositions the selection would otherwise all keep.
constexpr size_t kMaxCompoundDecompositions = 64;

// Whether the decompositions with a genitive or definite part before their
// last are left out, as filter_genetives leaves them out.
enum class InnerGenitives { kKept, kDropped };

// The first kMaxCompoundDecompositions of: the decompositions that
// match_section finds in `token` with `max_components` (its stop at the
// first route deeper than the limit included), less those that
// `inner_genitives` drops, ordered stably by SortByNumberOfParts. A token
// with fewer decompositions gets exactly that list, so the selection over
// it gives the same readings; of more, the ones the selection prefers.
// Part offsets count from the start of `token`.
std::vector<Decomposition> preferred_decompositions(const AFst& lexicon, std::string_view token,
                                                    int max_components,
                                                    InnerGenitives inner_genitives);

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_COMPOUND_RANKING_H_
