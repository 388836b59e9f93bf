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
  bool is_final(int32_t state) const { return final_[state] != 0; }
  // The arcs of `state` are arc(first(state)) up to, not including,
  // arc(last(state)).
  uint32_t first(int32_t state) const { return offsets_[state]; }
  uint32_t last(int32_t state) const { return offsets_[state + 1]; }
  Arc const& arc(uint32_t index) const { return arcs_[index]; }
  std::size_t num_states() const { return final_.size(); }

 private:
  int32_t start_ = -1;
  std::vector<uint32_t> offsets_;
  std::vector<Arc> arcs_;
  std::vector<uint8_t> final_;
};

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_ARC_LIST_H_
