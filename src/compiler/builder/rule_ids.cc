/*
 * Gives a rule's captures, concepts and tokens their ids in two passes over the syntax tree.
 * collect_ids registers each of these elements in a RuleIdStore, and assign_ids later writes
 * label_value of the id that the store gives back into each element. Both visitors return true for
 * captures and concepts, so their inner elements are reached, and false for tokens, so nothing
 * beneath a token is visited.
 */
#include "compiler/builder/rule_ids.h"

#include "compiler/builder/label_text.h"

namespace qor {
namespace compiler {

void collect_ids(RuleIdStore& store, ast::node::Rule const& rule) {
  detail::IDCollector state(store);
  ast::Visitor<detail::IDCollector> const visitor(state);
  visitor(rule.body);
}

void assign_ids(RuleIdStore const& store, ast::node::Rule& rule) {
  detail::aitt::TokensVisitor state(store);
  ast::Visitor<detail::aitt::TokensVisitor> const visitor(state);
  visitor(rule.body);
}

namespace detail {

bool IDCollector::enter(ast::node::RuleCapture const& capture) {
  store_.add_capture(capture);
  return true;
}

bool IDCollector::enter(ast::node::RuleConcept const& concept_ref) {
  store_.add_concept(concept_ref);
  return true;
}

bool IDCollector::enter(ast::node::RuleToken const& token) {
  store_.add_token(token);
  return false;
}

namespace aitt {

bool TokensVisitor::enter(ast::node::RuleCapture& capture) {
  capture.id = label_value(store_.get_id(capture));
  return true;
}

bool TokensVisitor::enter(ast::node::RuleConcept& concept_ref) {
  concept_ref.id = label_value(store_.get_id(concept_ref));
  return true;
}

bool TokensVisitor::enter(ast::node::RuleToken& token) {
  token.id = label_value(store_.get_id(token));
  return false;
}

}  // namespace aitt
}  // namespace detail
}  // namespace compiler
}  // namespace qor
