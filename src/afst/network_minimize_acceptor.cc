// OpenFst's acceptor minimisation and weight pushing on the standard arc
// (minimize_instances.h).

#include "afst/minimize_instances.h"

namespace fst {
namespace internal {
template void AcceptorMinimize<StdArc>(MutableFst<StdArc>* fst);
}  // namespace internal
template void Push<StdArc>(MutableFst<StdArc>* fst, ReweightType type, float delta,
                           bool remove_total_weight);
}  // namespace fst
