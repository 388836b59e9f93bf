// The first labels of a rule: every label a match of the rule can begin
// with. The runtime's backtracking matcher tries a start position only when
// one of its ids is in the list; the pre-filter row keeps the list in its
// attributes as {"tlb":[...]}.
//
//   "a"? "b"        tk a, tk b        (optional elements and what follows)
//   "x"? _ "a"      ANYTK alone       (a token without constraints: anywhere)
//   !("a") "b"      nothing           (a negated group: no list)
//   City{ "a" }     cn City
//
// The list comes from the arcs that leave the start state of a network of
// its own, built from the rule with every optional element kept in a group
// closed with "?".

#ifndef ZENTAK_COMPILER_BUILDER_TOPLEVEL_ARCS_H_
#define ZENTAK_COMPILER_BUILDER_TOPLEVEL_ARCS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "afst/arc_visitor.h"
#include "afst/fst_fwd.h"
#include "compiler/frontend/ast.h"

namespace qor {
namespace afst {
class Builder;
}  // namespace afst

namespace compiler {

// The rule's first labels, in the order of the start arcs; empty when the
// rule can begin with a negated group, ANYTK alone when it can begin with
// any token. The rule's ids must be written in (rule_ids.h). Builder errors
// pass through.
std::vector<std::uint32_t> toplevel_arcs_fst(ast::node::Rule const& rule);

// {"tlb":[...]}: the labels as unsigned decimals, ascending and without
// duplicates (the runtime only asks whether a label is in the list).
std::string tlb_attributes(std::vector<std::uint32_t> labels);

namespace top_arcs {

// Appends to `labels` the labels of the start arcs the builder's current
// network has once built (afst/first_arcs.h), read from their input symbol
// texts; then applies the negation and any-token rules above.
void collect_toplevel_arcs(std::shared_ptr<afst::Builder>& builder,
                           std::vector<std::uint32_t>& labels);

// Element visitor state of toplevel_arcs_fst.
class PushRuleTopLevelFST {
 public:
  explicit PushRuleTopLevelFST(std::shared_ptr<afst::Builder> builder)
      : builder_(std::move(builder)) {}

  bool enter(ast::node::RuleToken const& token);
  bool enter(ast::node::RuleConcept const& concept_ref);
  bool enter(ast::node::RuleGroup const& group);
  void leave(ast::node::RuleGroup const& group);
  bool enter(ast::node::RuleOperator const& op);

 private:
  void push(std::uint32_t label);

  std::shared_ptr<afst::Builder> builder_;
};

// Appends the label of every arc of the start state, in arc order; arcs of
// other states are not read.
class TopLevelArcsVisitor : public afst::Visitor {
 public:
  TopLevelArcsVisitor(fst::StdVectorFst& network, std::vector<std::uint32_t>& labels)
      : afst::Visitor(network), labels_(labels) {}
  using afst::Visitor::visit;
  void visit(int state, fst::StdArc& arc) override;

 private:
  std::vector<std::uint32_t>& labels_;
};

}  // namespace top_arcs
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_TOPLEVEL_ARCS_H_
