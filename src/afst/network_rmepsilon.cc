// The one translation unit that instantiates OpenFst's epsilon removal.

#include <fst/rmepsilon.h>
#include <fst/vector-fst.h>

#include "afst/network_algorithms.h"

namespace qor {
namespace afst {

void remove_epsilon(fst::StdVectorFst* net) {
  fst::RmEpsilon(net, /*connect=*/true, fst::StdArc::Weight::Zero(), fst::kNoStateId,
                 kQuantisationDelta);
}

}  // namespace afst
}  // namespace qor
