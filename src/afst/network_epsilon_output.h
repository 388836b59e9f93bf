// Determinisation and minimisation of networks that output nothing: every arc
// has the output label epsilon and every arc and final weight is One, as the
// rule compiler's networks are. OpenFst runs transducers through its
// string-weight (Gallic) algorithms, several times the work of its acceptor
// algorithms that these run on instead. The results are those of the
// transducer algorithms to the state: the same states in the same numbering,
// the same arcs in the same order, the same final states. Each algorithm is
// in the unit of its family (network_determinize_epsilon_output.cc,
// network_minimize_epsilon_output.cc), which the sanitizer build compiles
// as OpenFst's own units.

#ifndef ZENTAK_AFST_NETWORK_EPSILON_OUTPUT_H_
#define ZENTAK_AFST_NETWORK_EPSILON_OUTPUT_H_

#include "afst/fst_fwd.h"

namespace qor {
namespace afst {

// Writes every arc's input label, or epsilon, as its output label.
void copy_input_labels_to_output(fst::StdVectorFst* net);
void clear_output_labels(fst::StdVectorFst* net);

// Every arc outputs epsilon and carries the weight One, and every final
// weight is One.
bool outputs_nothing(const fst::StdVectorFst& net);

// For a network that outputs_nothing: fst::Determinize with the builder's
// options (determinize_network), through the acceptor algorithm.
void determinize_outputting_nothing(const fst::StdVectorFst& in, fst::StdVectorFst* out);

// For a deterministic network that outputs_nothing: fst::Minimize, through
// the acceptor algorithm. The transducer algorithm numbers the minimal
// network's states as a breadth-first walk from the start meets them, each
// state's arcs in the order in which their labels first occur in the input
// (states in order, each state's arcs in order), and leaves the arcs in that
// order; so does this.
void minimize_outputting_nothing(fst::StdVectorFst* net);

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_NETWORK_EPSILON_OUTPUT_H_
