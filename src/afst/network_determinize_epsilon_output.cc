// The determinisation of networks that output nothing (network_epsilon_output.h).

#include "afst/determinize_instances.h"
#include "afst/network_algorithms.h"
#include "afst/network_epsilon_output.h"

namespace qor {
namespace afst {

using fst::StdArc;
using fst::StdVectorFst;

void determinize_outputting_nothing(const StdVectorFst& in, StdVectorFst* out) {
  StdVectorFst acceptor(in);
  copy_input_labels_to_output(&acceptor);
  fst::DeterminizeOptions<StdArc> const options(kQuantisationDelta, StdArc::Weight::Zero());
  fst::Determinize(acceptor, out, options);
  clear_output_labels(out);
}

}  // namespace afst
}  // namespace qor
