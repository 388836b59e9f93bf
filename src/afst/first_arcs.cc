/*
 * Finds the labels a network's strings can begin with, without first making the network
 * deterministic. coaccessible walks backwards from the final states over reversed arcs and marks
 * every state that can still reach a final state. first_arcs then walks forward from the start
 * over arcs with input epsilon only, collecting each non-epsilon arc whose target is marked. The
 * collected arcs are sorted by input label and one is kept per label.
 */
#include "afst/first_arcs.h"

#include <algorithm>

#include <fst/vector-fst.h>

namespace qor {
namespace afst {

namespace {

using fst::StdArc;
using fst::StdVectorFst;

// Whether a final state can be reached from each state.
std::vector<bool> coaccessible(const StdVectorFst& net) {
  int const states = net.NumStates();
  // The predecessors of each state, one entry per arc, so a pair of states joined by several arcs
  // is listed several times; the reaches check below makes the repeats harmless.
  std::vector<std::vector<int>> sources(states);
  std::vector<int> pending;
  std::vector<bool> reaches(states, false);
  for (int state = 0; state < states; ++state) {
    for (fst::ArcIterator<StdVectorFst> it(net, state); !it.Done(); it.Next()) {
      sources[it.Value().nextstate].push_back(state);
    }
    if (net.Final(state) != StdArc::Weight::Zero()) {
      reaches[state] = true;
      pending.push_back(state);
    }
  }
  // A state is marked before it is pushed, so each one enters the worklist at most once and the
  // walk is linear in the number of arcs.
  while (!pending.empty()) {
    int const state = pending.back();
    pending.pop_back();
    for (int source : sources[state]) {
      if (!reaches[source]) {
        reaches[source] = true;
        pending.push_back(source);
      }
    }
  }
  return reaches;
}

}  // namespace

std::vector<StdArc> first_arcs(const StdVectorFst& net) {
  std::vector<StdArc> arcs;
  // A network without a start state gives no arcs; the check also keeps seen[Start()] from
  // indexing an empty vector.
  if (net.Start() == fst::kNoStateId) return arcs;
  std::vector<bool> const reaches = coaccessible(net);
  std::vector<bool> seen(net.NumStates(), false);
  std::vector<int> pending{net.Start()};
  seen[net.Start()] = true;
  while (!pending.empty()) {
    int const state = pending.back();
    pending.pop_back();
    for (fst::ArcIterator<StdVectorFst> it(net, state); !it.Done(); it.Next()) {
      StdArc const& arc = it.Value();
      // Arcs into states that cannot reach a final state are skipped, epsilon arcs included, so
      // dead branches are never walked into.
      if (!reaches[arc.nextstate]) continue;
      // Only the input label decides: a non-epsilon arc is recorded but not followed, and an
      // epsilon arc is followed but not recorded.
      if (arc.ilabel != 0) {
        arcs.push_back(arc);
      } else if (!seen[arc.nextstate]) {
        seen[arc.nextstate] = true;
        pending.push_back(arc.nextstate);
      }
    }
  }
  // Of several arcs with the same input label, found from different epsilon-reached states or
  // differing in output, weight or target, only one survives, and because std::sort is not stable
  // the survivor is not fixed.
  std::sort(arcs.begin(), arcs.end(),
            [](const StdArc& a, const StdArc& b) { return a.ilabel < b.ilabel; });
  arcs.erase(std::unique(arcs.begin(), arcs.end(),
                         [](const StdArc& a, const StdArc& b) { return a.ilabel == b.ilabel; }),
             arcs.end());
  return arcs;
}

}  // namespace afst
}  // namespace qor
