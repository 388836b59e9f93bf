/*
 * Flattens a vector FST into one word array of per-state arc offsets, final flags and (label, next
 * state) pairs, which ArcList's accessors index.
 */
#include "afst/arc_list.h"

#include <fst/vector-fst.h>

namespace qor {
namespace afst {

ArcList::ArcList(fst::StdVectorFst const& network) {
  states_ = static_cast<uint32_t>(network.NumStates());
  if (network.Start() != fst::kNoStateId) start_ = static_cast<int32_t>(network.Start());
  // For 2 states and 3 arcs: offsets at words 0–1, the count 3 at word 2 (read by last(1)), flags
  // at 3–4, arcs from word 5.
  finals_ = states_ + 1;
  arcs_ = finals_ + states_;
  words_.assign(arcs_, 0);
  uint32_t arc_count = 0;
  for (uint32_t s = 0; s < states_; ++s) {
    auto const state = static_cast<fst::StdArc::StateId>(s);
    words_[s] = arc_count;
    words_[finals_ + s] = network.Final(state) != fst::StdArc::Weight::Zero() ? 1 : 0;
    for (fst::ArcIterator<fst::StdVectorFst> it(network, state); !it.Done(); it.Next()) {
      words_.push_back(static_cast<uint32_t>(it.Value().ilabel));
      words_.push_back(static_cast<uint32_t>(it.Value().nextstate));
      ++arc_count;
    }
  }
  words_[states_] = arc_count;
}

}  // namespace afst
}  // namespace qor
