// OpenFst's acceptor minimisation and weight pushing on the left Gallic arc,
// through which Minimize handles transducers (minimize_instances.h).

#include "afst/minimize_instances.h"

namespace fst {
namespace internal {
template void AcceptorMinimize<qor::afst::MinimizeGallicArc>(
    MutableFst<qor::afst::MinimizeGallicArc>* fst);
}  // namespace internal
template void Push<qor::afst::MinimizeGallicArc>(MutableFst<qor::afst::MinimizeGallicArc>* fst,
                                                 ReweightType type, float delta,
                                                 bool remove_total_weight);
}  // namespace fst
