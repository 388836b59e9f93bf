// The arcs of a rule or pre-filter network, flat and in the network's order,
// with its final states: what the searches over encoded labels read on every
// step, without OpenFst's per-state objects. Built once with the rule; read
// by any number of threads.

#ifndef ZENTAK_AFST_ARC_LIST_H_
#define ZENTAK_AFST_ARC_LIST_H_

#include <cstdint>
#include <vector>

#include "afst/fst_fwd.h"

namespace qor {
namespace afst {

class ArcList {
 public:
  struct Arc {
    uint32_t ilabel;
    int32_t next;
  };

  explicit ArcList(fst::StdVectorFst const& network);

  // -1 when the network has no start state.
  int32_t start() const { return start_; }
  bool is_final(int32_t state) const { return words_[finals_ + state] != 0; }
  // The arcs of `state` are arc(first(state)) up to, not including,
  // arc(last(state)).
  uint32_t first(int32_t state) const { return words_[state]; }
  uint32_t last(int32_t state) const { return words_[state + 1]; }
  Arc arc(uint32_t index) const {
    uint32_t const* const word = &words_[arcs_ + 2 * index];
    return Arc{word[0], static_cast<int32_t>(word[1])};
  }
  std::size_t num_states() const { return states_; }

 private:
  // One block, so that a small network lies in a cache line or two: the
  // first arc of each state and the end of the last state's arcs, one word
  // per state that is 1 when it is final, then two words per arc.
  int32_t start_ = -1;
  uint32_t states_ = 0;
  uint32_t finals_ = 0;
  uint32_t arcs_ = 0;
  std::vector<uint32_t> words_;
};

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_ARC_LIST_H_
