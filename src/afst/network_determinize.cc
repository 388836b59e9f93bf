// OpenFst's determinisation: acceptors here, transducers in the units of
// determinize_instances.h.

#include "afst/determinize_instances.h"
#include "afst/network_algorithms.h"
#include "afst/network_epsilon_output.h"

namespace qor {
namespace afst {

void determinize_network(const fst::StdVectorFst& in, fst::StdVectorFst* out,
                         int subsequential_label) {
  if (!in.Properties(fst::kAcceptor, true) && outputs_nothing(in)) {
    determinize_outputting_nothing(in, out);
    return;
  }
  fst::DeterminizeOptions<fst::StdArc> const options(
      kQuantisationDelta, fst::StdArc::Weight::Zero(), fst::kNoStateId, subsequential_label);
  fst::Determinize(in, out, options);
}

}  // namespace afst
}  // namespace qor
