/*
 * Classifies a rule body for the runtime matcher and lists its ids for that matcher, each by
 * running an ast::Visitor over the body with a state struct whose enter overloads update it.
 * Collector starts at type 2 and drops to 1 at the first element the forward matcher cannot run;
 * IDCollector appends an id or the short-match label per element.
 */
#include "compiler/builder/rule_matcher_type.h"

#include "format/label_kinds.h"

namespace qor {
namespace compiler {
namespace rule {
namespace specialization {

using ast::node::RuleOperator;

bool Collector::enter(ast::node::RuleToken const& token) {
  after_range = false;
  // A token with a repetition suffix needs the transducer matcher.
  if (!token.closure.empty()) type = 1;
  return false;
}

bool Collector::enter(ast::node::RuleConcept const& concept_ref) {
  after_range = false;
  if (!concept_ref.elements.empty()) type = 1;
  return false;
}

// For example, in "a" .. "b" the gap sets after_range, token b clears it, and the type stays 2. In
// "a" .. X{"b"} the capture is reached with after_range set, so the type becomes 1. Any operator
// other than none and "..", such as "...", also gives 1.
bool Collector::enter(ast::node::RuleOperator const& op) {
  if (op.type == RuleOperator::gap) {
    after_range = true;
  } else if (op.type != RuleOperator::none) {
    type = 1;
  }
  return false;
}

bool Collector::enter(ast::node::RuleGroup const&) {
  type = 1;
  return false;
}

bool Collector::enter(ast::node::RuleCapture const&) {
  if (after_range) type = 1;
  // Goes on into the capture's elements only while the rule still qualifies for type 2.
  return type != 1;
}

bool IDCollector::enter(ast::node::RuleToken const& token) {
  ids.push_back(token.id);
  return false;
}

bool IDCollector::enter(ast::node::RuleConcept const& concept_ref) {
  ids.push_back(concept_ref.id);
  return true;
}

bool IDCollector::enter(ast::node::RuleOperator const& op) {
  if (op.type == RuleOperator::none || op.type == RuleOperator::gap ||
      op.type == RuleOperator::any_gap) {
    ids.push_back(label::SHRTMATCH);
  }
  return false;
}

std::uint64_t rule_specialization_type(ast::node::Rule const& rule) {
  Collector state;
  ast::Visitor<Collector> const visitor(state);
  visitor(rule.body);
  return state.type;
}

std::string const& specialization_type_name(std::uint64_t type) {
  static std::string const kNames[] = {"", "FSM", "FWRD"};
  // Any other value maps to the empty entry; the static array keeps the returned reference valid
  // after the call.
  return type == 1 || type == 2 ? kNames[type] : kNames[0];
}

std::pair<std::vector<std::uint32_t>, std::string> collect_ids(ast::node::Rule const& rule) {
  IDCollector state;
  ast::Visitor<IDCollector> const visitor(state);
  visitor(rule.body);
  return {std::move(state.ids), std::string()};
}

}  // namespace specialization
}  // namespace rule
}  // namespace compiler
}  // namespace qor
