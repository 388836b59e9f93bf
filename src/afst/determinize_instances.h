// The transducer determinisations that OpenFst's Determinize names for the
// standard arc, one per Gallic weight type. Each is explicitly instantiated
// in a unit of its own (network_determinize_<type>.cc) and declared extern
// here, so that the unit calling Determinize does not compile all three: one
// unit holding them took minutes in the sanitizer build. Include only from
// those units; it parses all of OpenFst's determinisation.

#ifndef ZENTAK_AFST_DETERMINIZE_INSTANCES_H_
#define ZENTAK_AFST_DETERMINIZE_INSTANCES_H_

#include <fst/determinize.h>
#include <fst/vector-fst.h>

namespace qor {
namespace afst {

// The template arguments that Determinize's default options give.
using DeterminizeDivisor = fst::DefaultCommonDivisor<fst::StdArc::Weight>;
using DeterminizeFilter = fst::DefaultDeterminizeFilter<fst::StdArc>;
using DeterminizeStateTable =
    fst::DefaultDeterminizeStateTable<fst::StdArc, DeterminizeFilter::FilterState>;

}  // namespace afst
}  // namespace qor

namespace fst {
namespace internal {

extern template class DeterminizeFstImpl<StdArc, GALLIC_RESTRICT, qor::afst::DeterminizeDivisor,
                                         qor::afst::DeterminizeFilter,
                                         qor::afst::DeterminizeStateTable>;
extern template class DeterminizeFstImpl<StdArc, GALLIC_MIN, qor::afst::DeterminizeDivisor,
                                         qor::afst::DeterminizeFilter,
                                         qor::afst::DeterminizeStateTable>;
extern template class DeterminizeFstImpl<StdArc, GALLIC, qor::afst::DeterminizeDivisor,
                                         qor::afst::DeterminizeFilter,
                                         qor::afst::DeterminizeStateTable>;

}  // namespace internal
}  // namespace fst

#endif  // ZENTAK_AFST_DETERMINIZE_INSTANCES_H_
