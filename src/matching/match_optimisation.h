// From match paths to the captures that become concepts: each path of a
// rule's matcher is read as the list of its captures (Items), and paths that
// overlap a better path of the same run are dropped. The order of the
// matcher's paths decides which of two overlapping paths is the earlier one.

#ifndef ZENTAK_MATCHING_MATCH_OPTIMISATION_H_
#define ZENTAK_MATCHING_MATCH_OPTIMISATION_H_

#include <cstdint>
#include <string>
#include <vector>

#include "matching/matcher_interface.h"

namespace qor {
namespace optimisation {

// One capture of one path.
struct Item {
  // The capture number, which is also the concept id of its concept.
  std::uint32_t capture;
  // The capture's first annotation and the annotation after it.
  Annotation const* begin;
  Annotation const* end;
  // "@key=value;..." from the symbol after the capture end; empty for none.
  std::string attributes;
  // The attribute text holds match="shortest".
  bool shortest;
};

// The captures of one path in the order of their capture-begin labels.
using Path = std::vector<Item>;

// Appends to `paths` one candidate path per match path of `matcher`, in
// the matcher's order. A capture whose end label is missing, whose end is
// the end of the list or that covers nothing (its end does not begin after
// its begin, unless it holds a whole concept without width, node and end
// marker, as a document read from JSON may have) is left out, and so is a
// path left without captures. The
// attribute text is the input symbol of a plain label right after the
// capture end.
void collect_paths(matcher::MatcherInterface& matcher, std::vector<Path>& paths);

// Drops the paths that overlap a better one; the survivors keep their
// order. Paths are compared pairwise, the earlier one (A) against each later
// one (B), when their first captures start at the same offset:
//   - the path with fewer captures goes (when it is B, A is not compared
//     any further);
//   - otherwise captures are compared in step: different capture numbers
//     end A's comparisons; at the same start the longer capture wins and
//     of two equal ones B, unless only A ends at an end marker; a capture
//     that contains the other's wins; crossing captures and equal ones
//     before the last decide nothing at this step. When A's capture is
//     "shortest" and longer than or containing B's, A goes instead.
void prune(std::vector<Path>& paths);

}  // namespace optimisation
}  // namespace qor

#endif  // ZENTAK_MATCHING_MATCH_OPTIMISATION_H_
