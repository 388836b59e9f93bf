/*
 * Hands each arc of a state, as a copy, to the overridable visit(state, arc) through a mutable
 * iterator, and stores the copy back only when its labels, weight or next state differ. travers
 * calls visit(state) for the start state first, then for every other state by ascending id, so
 * each state is visited once; the base visit(state, arc) leaves arcs unchanged.
 */
#include "afst/arc_visitor.h"

#include <fst/vector-fst.h>

namespace qor {
namespace afst {

Visitor::Visitor(fst::StdVectorFst& network)
    : network_(network),
      input_symbols_(network.InputSymbols()),
      output_symbols_(network.OutputSymbols()) {}

void Visitor::visit(int state) {
  for (fst::MutableArcIterator<fst::StdVectorFst> it(&network_, state); !it.Done(); it.Next()) {
    // A copy is edited so that it can be compared with the stored arc afterwards.
    fst::StdArc arc = it.Value();
    visit(state, arc);
    fst::StdArc const& old = it.Value();
    // Writing back only real changes keeps the network's properties.
    if (arc.ilabel != old.ilabel || arc.olabel != old.olabel || arc.weight != old.weight ||
        arc.nextstate != old.nextstate) {
      it.SetValue(arc);
    }
  }
}

void Visitor::visit(int, fst::StdArc&) {}

void Visitor::travers() {
  int const start = network_.Start();
  if (start != fst::kNoStateId) visit(start);
  for (int state = 0, n = network_.NumStates(); state < n; ++state) {
    if (state != start) visit(state);
  }
}

}  // namespace afst
}  // namespace qor
