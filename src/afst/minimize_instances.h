// The pieces of OpenFst's Minimize for the standard arc that are explicitly
// instantiated in units of their own and declared extern here, so that the
// unit calling Minimize does not compile them all: one unit holding them took
// minutes in the sanitizer build. Minimize works on the standard arc and, for
// transducers, on its left Gallic arc. Include only from network_minimize*.cc;
// it parses all of OpenFst's minimisation.

#ifndef ZENTAK_AFST_MINIMIZE_INSTANCES_H_
#define ZENTAK_AFST_MINIMIZE_INSTANCES_H_

#include <fst/minimize.h>
#include <fst/push.h>
#include <fst/vector-fst.h>

namespace qor {
namespace afst {

using MinimizeGallicArc = fst::GallicArc<fst::StdArc, fst::GALLIC_LEFT>;

}  // namespace afst
}  // namespace qor

namespace fst {

// network_minimize_acceptor.cc
namespace internal {
extern template void AcceptorMinimize<StdArc>(MutableFst<StdArc>* fst);
}  // namespace internal
extern template void Push<StdArc>(MutableFst<StdArc>* fst, ReweightType type, float delta,
                                  bool remove_total_weight);

// network_minimize_gallic.cc
namespace internal {
extern template void AcceptorMinimize<qor::afst::MinimizeGallicArc>(
    MutableFst<qor::afst::MinimizeGallicArc>* fst);
}  // namespace internal
extern template void Push<qor::afst::MinimizeGallicArc>(
    MutableFst<qor::afst::MinimizeGallicArc>* fst, ReweightType type, float delta,
    bool remove_total_weight);

}  // namespace fst

#endif  // ZENTAK_AFST_MINIMIZE_INSTANCES_H_
