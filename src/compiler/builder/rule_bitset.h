// The pre-filter network of a rule: the token and concept labels a sentence
// must hold for the rule to have a chance there. The runtime passes a
// sentence when the id set of the sentence holds every label along at least
// one path of the network (in any order, any label any number of times), and
// leaves the rule aside otherwise.
//
//   auto builder = std::make_shared<qor::afst::Builder>();
//   make_bitset_fst(builder, rule);              // the builder's current network
//   replace_rule_ids(*builder->build(true));     // label_replacement.h
//
// What each element asks for (arcs carry label texts, label_text.h):
//   token        TK id; nothing for a token without constraints or with an
//                optional repetition (can_optimize_closure); other
//                repetitions count once
//   concept      CNCPT id, then what its inner pattern asks for
//   capture      what its elements ask for
//   group        what its elements ask for, once for "+" and with its count
//                for a count; nothing when negated, optional, or when one of
//                its alternatives asks for nothing
//   operators    "|" alternatives; "%", "%%" and "%%%" all members in any
//                order; gaps nothing
// Then optimize_bitset (bitset_optimize.h) drops labels already asked for
// and writes chains in a cheaper order.

#ifndef ZENTAK_COMPILER_BUILDER_RULE_BITSET_H_
#define ZENTAK_COMPILER_BUILDER_RULE_BITSET_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "compiler/frontend/ast.h"

namespace qor {
namespace afst {
class Builder;
}  // namespace afst

namespace compiler {

// Leaves the rule's pre-filter network, optimised, as the builder's current
// network. The rule's ids must be written in (rule_ids.h). A count beyond
// the builder's limit throws the builder's std::runtime_error "ERROR: AFST
// Closure out_of_range"; other builder errors pass through as well.
void make_bitset_fst(std::shared_ptr<afst::Builder>& builder, ast::node::Rule const& rule);

namespace detail {

// An optional repetition: "*", "?" or a count beginning with the digit 0.
// The empty suffix (no repetition) is not optional.
bool can_optimize_closure(std::string const& closure);

// Element visitor state of make_bitset_fst.
class PushRuleBitsetFST {
 public:
  explicit PushRuleBitsetFST(std::shared_ptr<afst::Builder> builder)
      : builder_(std::move(builder)) {}

  bool enter(ast::node::RuleCapture const& capture);
  bool enter(ast::node::RuleToken const& token);
  bool enter(ast::node::RuleConcept const& concept_ref);
  bool enter(ast::node::RuleGroup const& group);
  void leave(ast::node::RuleGroup const& group);
  bool enter(ast::node::RuleOperator const& op);

 private:
  std::shared_ptr<afst::Builder> builder_;
  // One entry per group being walked, innermost last: whether it opened a
  // group in the builder.
  std::vector<bool> opened_;
};

}  // namespace detail
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_RULE_BITSET_H_
