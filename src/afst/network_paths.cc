/*
 * Lists the accepting paths of a small acyclic network by an explicit depth-first walk. Each
 * path's input and output labels go to the callback as soon as the path reaches a final state.
 * Parallel stacks hold the path's states, the next arc index for each state and the labels taken
 * so far. A per-state flag marks the states on the current path, so meeting one of them again
 * reveals a cycle.
 */
#include "afst/network_paths.h"

#include <fst/vector-fst.h>

namespace qor {
namespace afst {

bool for_each_path(fst::StdVectorFst const& network, std::size_t max_paths,
                   std::function<void(std::vector<std::uint32_t> const& input,
                                      std::vector<std::uint32_t> const& output)> const& visit) {
  using Weight = fst::StdArc::Weight;
  int const start = network.Start();
  if (start == fst::kNoStateId) return true;
  // The depth-first path: its states, and the next arc to take from each.
  std::vector<int> states{start};
  std::vector<std::size_t> next_arc{0};
  std::vector<bool> on_path(static_cast<std::size_t>(network.NumStates()), false);
  on_path[static_cast<std::size_t>(start)] = true;
  std::vector<std::uint32_t> input;
  std::vector<std::uint32_t> output;
  std::size_t paths = 0;
  // Arcs taken, bounded too: branches that reach no final state are walked
  // without adding paths.
  std::size_t steps = 0;
  if (network.Final(start) != Weight::Zero()) {
    ++paths;
    visit(input, output);
  }
  while (!states.empty()) {
    int const state = states.back();
    std::size_t const arc_index = next_arc.back()++;
    if (arc_index == network.NumArcs(state)) {
      on_path[static_cast<std::size_t>(state)] = false;
      states.pop_back();
      next_arc.pop_back();
      // The start state pushed no labels, so it is the only pop that leaves the label stacks
      // untouched.
      if (!input.empty()) input.pop_back(), output.pop_back();
      continue;
    }
    // For max_paths 2 the cap is 256 * 3 = 768 arcs taken.
    if (++steps > 256 * (max_paths + 1)) return false;
    fst::ArcIterator<fst::StdVectorFst> arc(network, state);
    arc.Seek(arc_index);
    fst::StdArc const& value = arc.Value();
    if (on_path[static_cast<std::size_t>(value.nextstate)]) return false;
    input.push_back(static_cast<std::uint32_t>(value.ilabel));
    output.push_back(static_cast<std::uint32_t>(value.olabel));
    states.push_back(value.nextstate);
    next_arc.push_back(0);
    on_path[static_cast<std::size_t>(value.nextstate)] = true;
    if (network.Final(value.nextstate) != Weight::Zero()) {
      if (++paths > max_paths) return false;
      visit(input, output);
    }
  }
  return true;
}

}  // namespace afst
}  // namespace qor
