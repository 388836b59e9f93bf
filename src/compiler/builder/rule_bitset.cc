#include "compiler/builder/rule_bitset.h"

#include <utility>

#include "afst/builder.h"
#include "compiler/builder/bitset_optimize.h"
#include "compiler/builder/label_text.h"
#include "compiler/builder/rule_fst.h"
#include "format/label_kinds.h"

namespace qor {
namespace compiler {

using ast::node::RuleOperator;

namespace {

bool asks_for_labels(ast::node::RuleElements const& elements);

// Whether the element pushes at least one arc into the pre-filter. Every
// path through a network pushed here holds an arc, so an element that
// pushes nothing is the only one a path can skip.
struct AsksForLabels : boost::static_visitor<bool> {
  bool operator()(ast::node::RuleCapture const& capture) const {
    return asks_for_labels(capture.elements);
  }
  bool operator()(ast::node::RuleToken const& token) const {
    return !detail::is_any_token(token) && !detail::can_optimize_closure(token.closure);
  }
  bool operator()(ast::node::RuleConcept const&) const { return true; }
  bool operator()(ast::node::RuleGroup const& group) const {
    return !group.negated && !detail::can_optimize_closure(group.closure) &&
           asks_for_labels(group.elements);
  }
  bool operator()(ast::node::RuleOperator const&) const { return false; }
};

// Some element asks for a label and, when the list holds alternatives,
// every alternative does. The builder drops an alternative without arcs
// from a union instead of letting the union match nothing, so a group with
// one would ask for the other alternatives where the rule needs none.
bool asks_for_labels(ast::node::RuleElements const& elements) {
  bool every = true;
  bool member = false;
  for (auto const& element : elements) {
    auto const* op = boost::get<RuleOperator>(&element);
    if (op != nullptr && op->type == RuleOperator::alternative) {
      every = every && member;
      member = false;
    } else {
      member = member || boost::apply_visitor(AsksForLabels(), element);
    }
  }
  return every && member;
}

}  // namespace

void make_bitset_fst(std::shared_ptr<afst::Builder>& builder, ast::node::Rule const& rule) {
  builder->open_rule();
  detail::PushRuleBitsetFST state(builder);
  ast::Visitor<detail::PushRuleBitsetFST> const visitor(state);
  visitor(rule.body);
  builder->close_rule();
  detail::optimize_bitset(builder);
  builder->build(true);
}

namespace detail {

bool can_optimize_closure(std::string const& closure) {
  return closure == "*" || closure == "?" || (!closure.empty() && closure[0] == '0');
}

bool PushRuleBitsetFST::enter(ast::node::RuleCapture const& capture) {
  return asks_for_labels(capture.elements);
}

bool PushRuleBitsetFST::enter(ast::node::RuleToken const& token) {
  if (AsksForLabels()(token)) {
    builder_->pushArc(make_string_id(label::TK | label_value(token.id)), "eps");
  }
  return false;
}

bool PushRuleBitsetFST::enter(ast::node::RuleConcept const& concept_ref) {
  builder_->pushArc(make_string_id(label::CNCPT | label_value(concept_ref.id)), "eps");
  return asks_for_labels(concept_ref.elements);
}

bool PushRuleBitsetFST::enter(ast::node::RuleGroup const& group) {
  bool const asks = AsksForLabels()(group);
  opened_.push_back(asks);
  if (asks) builder_->open_group();
  return asks;
}

void PushRuleBitsetFST::leave(ast::node::RuleGroup const& group) {
  if (opened_.back()) builder_->close_group(group.closure == "+" ? std::string() : group.closure);
  opened_.pop_back();
}

bool PushRuleBitsetFST::enter(ast::node::RuleOperator const& op) {
  switch (op.type) {
    case RuleOperator::alternative:
      builder_->separator("union");
      break;
    // The gap labels the builder puts between the members of the shortest
    // and longest forms are no label of a sentence: asked for, they would
    // leave the rule aside everywhere. The members alone are what the
    // rule needs, in any order.
    case RuleOperator::adjacent:
    case RuleOperator::shortest:
    case RuleOperator::longest:
      builder_->unordered_separator("adjacent");
      break;
    default:
      break;
  }
  return false;
}

}  // namespace detail
}  // namespace compiler
}  // namespace qor
