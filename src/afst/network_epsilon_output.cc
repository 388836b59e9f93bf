/*
 * Turns a network whose arcs output nothing into an acceptor and back by rewriting each arc's
 * output label in place, and tests whether a network outputs nothing. Callers copy inputs to
 * outputs, run an acceptor algorithm, then clear the outputs again.
 */
#include "afst/network_epsilon_output.h"

#include <fst/vector-fst.h>

namespace qor {
namespace afst {

namespace {

using fst::StdArc;
using fst::StdVectorFst;

// Writes `label(arc)` into every arc's output.
template <class Label>
void relabel_output(StdVectorFst* net, Label label) {
  for (int state = 0, n = net->NumStates(); state < n; ++state) {
    for (fst::MutableArcIterator<StdVectorFst> it(net, state); !it.Done(); it.Next()) {
      StdArc arc = it.Value();
      arc.olabel = label(arc);
      it.SetValue(arc);
    }
  }
}

}  // namespace

void copy_input_labels_to_output(StdVectorFst* net) {
  relabel_output(net, [](const StdArc& arc) { return arc.ilabel; });
}

void clear_output_labels(StdVectorFst* net) {
  relabel_output(net, [](const StdArc&) { return 0; });
}

bool outputs_nothing(const StdVectorFst& net) {
  for (int state = 0, n = net.NumStates(); state < n; ++state) {
    StdArc::Weight const final = net.Final(state);
    // Zero marks a state that is not final and is allowed. Any final weight other than One makes
    // the network count as outputting something.
    if (final != StdArc::Weight::Zero() && final != StdArc::Weight::One()) return false;
    for (fst::ArcIterator<StdVectorFst> it(net, state); !it.Done(); it.Next()) {
      if (it.Value().olabel != 0 || it.Value().weight != StdArc::Weight::One()) return false;
    }
  }
  return true;
}

}  // namespace afst
}  // namespace qor
