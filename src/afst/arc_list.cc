#include "afst/arc_list.h"

#include <fst/vector-fst.h>

namespace qor {
namespace afst {

ArcList::ArcList(fst::StdVectorFst const& network) {
  auto const states = static_cast<std::size_t>(network.NumStates());
  if (network.Start() != fst::kNoStateId) start_ = static_cast<int32_t>(network.Start());
  offsets_.reserve(states + 1);
  final_.reserve(states);
  for (std::size_t s = 0; s < states; ++s) {
    auto const state = static_cast<fst::StdArc::StateId>(s);
    offsets_.push_back(static_cast<uint32_t>(arcs_.size()));
    final_.push_back(network.Final(state) != fst::StdArc::Weight::Zero() ? 1 : 0);
    for (fst::ArcIterator<fst::StdVectorFst> it(network, state); !it.Done(); it.Next()) {
      arcs_.push_back(Arc{static_cast<uint32_t>(it.Value().ilabel),
                          static_cast<int32_t>(it.Value().nextstate)});
    }
  }
  offsets_.push_back(static_cast<uint32_t>(arcs_.size()));
}

}  // namespace afst
}  // namespace qor
