// OpenFst's minimisation; its larger pieces are in the units of
// minimize_instances.h.

#include "afst/minimize_instances.h"
#include "afst/network_algorithms.h"
#include "afst/network_epsilon_output.h"

namespace qor {
namespace afst {

void minimize_network(fst::StdVectorFst* net) {
  uint64_t const wanted = fst::kIDeterministic;
  if (!net->Properties(fst::kAcceptor, true) && net->Properties(wanted, true) == wanted &&
      outputs_nothing(*net)) {
    minimize_outputting_nothing(net);
    return;
  }
  fst::Minimize(net, static_cast<fst::StdVectorFst*>(nullptr), kQuantisationDelta);
}

}  // namespace afst
}  // namespace qor
