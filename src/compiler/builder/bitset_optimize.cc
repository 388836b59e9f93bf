/*
 * Runs three visitor passes over the builder's network: the first two drop labels already asked
 * for, and the third checks for a straight chain, which is then rewritten with its positions in
 * ascending order of alternatives. The two optimize passes share `seen`, so the single-arc pass
 * has to run before the multi-arc pass. The count pass fills the multimap that write_chain reads
 * in key order.
 */
#include "compiler/builder/bitset_optimize.h"

#include <fst/vector-fst.h>

#include "afst/builder.h"

namespace qor {
namespace compiler {
namespace detail {

namespace {

using ArcIterator = fst::MutableArcIterator<fst::StdVectorFst>;

// Epsilon (label 0) stops the arc from testing a label, but its next state is kept, so the path
// survives.
void set_epsilon(ArcIterator& it) {
  fst::StdArc arc = it.Value();
  arc.ilabel = 0;
  it.SetValue(arc);
}

void write_chain(afst::Builder& builder, fst::StdVectorFst const& network,
                 std::multimap<std::size_t, int> const& states) {
  builder.open_rule();
  for (auto const& [arcs, state] : states) {
    // A state without arcs ends the chain and adds no position.
    if (arcs == 0) continue;
    // Alternatives are grouped and joined by union. For arc counts 2,1,1, the two single arcs come
    // first and the group comes last.
    if (arcs > 1) builder.open_group();
    bool first = true;
    for (fst::ArcIterator<fst::StdVectorFst> it(network, state); !it.Done(); it.Next()) {
      if (!first) builder.separator("union");
      first = false;
      long const label = it.Value().ilabel;
      builder.pushArcIDs(label, label);
    }
    if (arcs > 1) builder.close_group("");
  }
  builder.close_rule();
}

}  // namespace

void optimize_bitset(std::shared_ptr<afst::Builder>& builder) {
  std::set<int> seen;
  {
    OptimizeArcsVisitor single(*builder->build(true), seen);
    single.travers();
  }
  {
    OptimizeMultiArcsVisitor multi(*builder->build(true), seen);
    multi.travers();
  }
  std::multimap<std::size_t, int> states;
  bool chain = true;
  {
    CollectArcCountVisitor count(*builder->build(true), states, chain);
    count.travers();
  }
  // A network that is not a chain keeps the epsilons that steps 1 and 2 wrote.
  if (!chain) return;
  // The rule opened here becomes current; the network read stays alive in
  // the item before it.
  fst::StdVectorFst const& network = *builder->build(true);
  write_chain(*builder, network, states);
}

void OptimizeArcsVisitor::visit(int state) {
  if (network_.NumArcs(state) != 1) return;
  ArcIterator it(&network_, state);
  // The insert fails on a duplicate label, so only the first occurrence keeps its label.
  if (!seen_.insert(it.Value().ilabel).second) set_epsilon(it);
}

void OptimizeMultiArcsVisitor::visit(int state) {
  if (network_.NumArcs(state) < 2) return;
  for (fst::ArcIterator<fst::StdVectorFst> it(network_, state); !it.Done(); it.Next()) {
    // A single label not yet seen leaves every arc of the state untouched.
    if (seen_.count(it.Value().ilabel) == 0) return;
  }
  for (ArcIterator it(&network_, state); !it.Done(); it.Next()) set_epsilon(it);
}

void CollectArcCountVisitor::visit(int state) {
  if (!chain_) return;
  std::size_t const arcs = network_.NumArcs(state);
  bool const final = network_.Final(state) != fst::StdArc::Weight::Zero();
  bool one_next = true;
  fst::ArcIterator<fst::StdVectorFst> it(network_, state);
  // kNoStateId marks a state without arcs; the loop then does nothing, so one_next stays true.
  int const next = it.Done() ? fst::kNoStateId : it.Value().nextstate;
  for (; !it.Done(); it.Next()) one_next = one_next && it.Value().nextstate == next;
  // A final state inside the chain lets a sentence stop there; the chain
  // written anew asks for every position.
  if (!one_next || (final && arcs != 0)) {
    chain_ = false;
    states_.clear();
    return;
  }
  states_.emplace(arcs, state);
}

}  // namespace detail
}  // namespace compiler
}  // namespace qor
