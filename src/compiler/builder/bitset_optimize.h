// Cheaper pre-filter networks (rule_bitset.h). The runtime tests a label by
// looking it up in the sentence's id set, so a label asked for once need
// not be asked for again, and a chain is best asked for by its single
// labels first:
//
//   "a" "a"                  tk a
//   ("a"|"b") "a" "b"        tk a, tk b: every alternative is asked for already
//   "a" ("b"|"x") "x"        tk a, tk x, then tk b or tk x
//
// The passes only drop labels or reorder the positions of a chain that
// has no final state before its end, so the network passes every id set
// that it passed before.

#ifndef ZENTAK_COMPILER_BUILDER_BITSET_OPTIMIZE_H_
#define ZENTAK_COMPILER_BUILDER_BITSET_OPTIMIZE_H_

#include <cstddef>
#include <map>
#include <memory>
#include <set>

#include "afst/arc_visitor.h"
#include "afst/fst_fwd.h"

namespace qor {
namespace afst {
class Builder;
}  // namespace afst

namespace compiler {
namespace detail {

// On the builder's current network:
// 1. build it; in every state of exactly one arc (start state first, then
//    ascending), the arc's label becomes epsilon when it was seen before,
//    and is remembered otherwise;
// 2. build it; in every state of two or more arcs whose labels were all
//    remembered, they all become epsilon;
// 3. build it; when every state's arcs lead to one next state and no state
//    but the last is final, write the chain anew under a new rule of the
//    builder (the current network afterwards): the positions in ascending
//    number of alternatives, equal numbers in state order, each arc with
//    its label as input and output.
// The labels are still symbol keys: label replacement comes after.
void optimize_bitset(std::shared_ptr<afst::Builder>& builder);

// Step 1: the labels seen are shared with the next visitor.
class OptimizeArcsVisitor : public afst::Visitor {
 public:
  OptimizeArcsVisitor(fst::StdVectorFst& network, std::set<int>& seen)
      : afst::Visitor(network), seen_(seen) {}
  using afst::Visitor::visit;
  void visit(int state) override;

 private:
  std::set<int>& seen_;
};

// Step 2.
class OptimizeMultiArcsVisitor : public afst::Visitor {
 public:
  OptimizeMultiArcsVisitor(fst::StdVectorFst& network, std::set<int> const& seen)
      : afst::Visitor(network), seen_(seen) {}
  using afst::Visitor::visit;
  void visit(int state) override;

 private:
  std::set<int> const& seen_;
};

// Step 3: while `chain` holds, the states by their number of arcs (equal
// numbers in visiting order); a state whose arcs lead to different states,
// or a final state with arcs, clears `chain` and the map.
class CollectArcCountVisitor : public afst::Visitor {
 public:
  CollectArcCountVisitor(fst::StdVectorFst& network, std::multimap<std::size_t, int>& states,
                         bool& chain)
      : afst::Visitor(network), states_(states), chain_(chain) {}
  using afst::Visitor::visit;
  void visit(int state) override;

 private:
  std::multimap<std::size_t, int>& states_;
  bool& chain_;
};

}  // namespace detail
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_BITSET_OPTIMIZE_H_
