// The paths of a small acyclic network, listed one by one: how the lexicon
// builders hand a pattern's network to the incremental minimal construction
// (earliest_output.h, minimal_acyclic.h).

#ifndef ZENTAK_AFST_NETWORK_PATHS_H_
#define ZENTAK_AFST_NETWORK_PATHS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "afst/fst_fwd.h"

namespace qor {
namespace afst {

// Calls `visit` with the input and the output labels of each path from the
// start to a final state, epsilon (0) included on both sides, in depth-first
// order. False, possibly after some calls, when the network has a cycle on a
// path from its start, more than `max_paths` paths, or so many branches that
// the walk takes more than 256 * (max_paths + 1) arcs; true otherwise (a
// network without a start has no paths).
bool for_each_path(fst::StdVectorFst const& network, std::size_t max_paths,
                   std::function<void(std::vector<std::uint32_t> const& input,
                                      std::vector<std::uint32_t> const& output)> const& visit);

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_NETWORK_PATHS_H_
