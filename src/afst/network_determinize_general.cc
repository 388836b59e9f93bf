// OpenFst's determinisation of non-functional transducers, which its dispatch
// names though the toolkit never asks for it (determinize_instances.h).

#include "afst/determinize_instances.h"

template class fst::internal::DeterminizeFstImpl<fst::StdArc, fst::GALLIC, qor::afst::DeterminizeDivisor,
                                                 qor::afst::DeterminizeFilter,
                                                 qor::afst::DeterminizeStateTable>;
