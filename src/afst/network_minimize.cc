// OpenFst's minimisation; its larger pieces are in the units of
// minimize_instances.h.

#include "afst/minimize_instances.h"
#include "afst/network_algorithms.h"

namespace qor {
namespace afst {

void minimize_network(fst::StdVectorFst* net) {
  fst::Minimize(net, static_cast<fst::StdVectorFst*>(nullptr), kQuantisationDelta);
}

}  // namespace afst
}  // namespace qor
