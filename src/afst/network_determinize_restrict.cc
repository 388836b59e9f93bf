// OpenFst's determinisation of functional transducers, the one the toolkit
// uses (determinize_instances.h).

#include "afst/determinize_instances.h"

template class fst::internal::DeterminizeFstImpl<fst::StdArc, fst::GALLIC_RESTRICT, qor::afst::DeterminizeDivisor,
                                                 qor::afst::DeterminizeFilter,
                                                 qor::afst::DeterminizeStateTable>;
