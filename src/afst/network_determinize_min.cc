// OpenFst's disambiguating determinisation of transducers, which its dispatch
// names though the toolkit never asks for it (determinize_instances.h).

#include "afst/determinize_instances.h"

template class fst::internal::DeterminizeFstImpl<fst::StdArc, fst::GALLIC_MIN, qor::afst::DeterminizeDivisor,
                                                 qor::afst::DeterminizeFilter,
                                                 qor::afst::DeterminizeStateTable>;
