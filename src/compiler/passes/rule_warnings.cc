/*
 * Files style warnings for a rule body. check_for_warning walks the body with Collector, which
 * counts tokens, operators and groups, weighs each concept and records captures whose target does
 * not start with "$". When the rule is just one plain concept captured into one target with no
 * attributes, outside any namespace, it suggests an 'on' map statement instead. For a group of
 * three or more elements, Collector runs TokenCounter over them and warns when they form an
 * alternation of plain literals or plain stems that could be written as one quoted or-group.
 */
#include "compiler/passes/rule_warnings.h"

#include "compiler/frontend/diagnostics.h"

namespace qor {
namespace compiler {
namespace warnings {
namespace {

constexpr std::int32_t kOrGroupCode = 8;
constexpr std::int32_t kMappingCode = 4;

// A token is simple when it carries only its text: no part of speech, properties, closure,
// components, head or length.
bool is_simple(ast::node::RuleToken const& token) {
  return !token.pos && token.properties.empty() && token.closure.empty() &&
         token.components.empty() && !token.head && !token.length;
}

std::string or_group_message(char q) {
  std::string const quote(1, q);
  return " Try reducing the or statement in the literal or stem. ex: " + quote + "(w1|w2|w3)" +
         quote + " instead of (" + quote + "w1" + quote + "|" + quote + "w2" + quote + "|" +
         quote + "w3" + quote + ")";
}

}  // namespace

bool Collector::enter(ast::node::RuleToken const&) {
  ++others;
  return false;
}

bool Collector::enter(ast::node::RuleOperator const&) {
  ++others;
  return false;
}

bool Collector::enter(ast::node::RuleConcept const& concept_ref) {
  concepts.push_back(&concept_ref);
  // A reference that tests attributes finds fewer concepts than a map would.
  weight += concept_ref.elements.empty() && concept_ref.attributes.empty() ? 1 : 2;
  return false;
}

void Collector::leave(ast::node::RuleCapture const& capture) {
  // Targets beginning with "$" are not collected.
  if (capture.target.uri().compare(0, 1, "$") != 0) captures.push_back(&capture);
}

bool Collector::enter(ast::node::RuleGroup const& group) {
  ++others;
  if (group.elements.size() < 3) return true;
  TokenCounter counter;
  ast::Visitor<TokenCounter> const visitor(counter);
  for (auto const& element : group.elements) boost::apply_visitor(visitor, element);
  // For the group "a"|"b"|"c", tokens is 3 and operators is 2, so it warns; a fourth token without
  // an operator before it is not counted, and any extra feature on a token marks the group
  // complex.
  if (counter.tokens > 2 && !counter.complex && counter.operators == counter.tokens - 1) {
    compiler_warning(or_group_message(counter.quote), line, column, kOrGroupCode);
  }
  return true;
}

bool TokenCounter::enter(ast::node::RuleToken const& token) {
  // The first token sets the quote kind. Later tokens count only when an operator precedes them,
  // and a token of the other kind, or one with extras, marks the group complex.
  if (tokens == 0) {
    if (token.literal) quote = '"';
    if (token.stem) quote = '\'';
    if (!is_simple(token)) complex = true;
    tokens = 1;
  } else if (tokens == operators) {
    ++tokens;
    if (quote == '"') {
      if (token.stem || !is_simple(token)) complex = true;
    } else if (quote == '\'') {
      if (token.literal || !is_simple(token)) complex = true;
    }
  }
  return false;
}

bool TokenCounter::enter(ast::node::RuleOperator const&) {
  ++operators;
  return false;
}

void check_for_warning(ast::node::Rule const& rule, std::vector<std::string> const& namespaces) {
  Collector collector{0, {}, {}, 0, rule.line, rule.column, namespaces};
  ast::Visitor<Collector> const visitor(collector);
  visitor(rule.body);
  // A map cannot give the new concept attributes of its own.
  if (namespaces.empty() && collector.weight == 1 && collector.others == 0 &&
      collector.concepts.size() == 1 && collector.captures.size() == 1 &&
      collector.captures.front()->target.attributes().empty()) {
    compiler_warning(" Use a 'on' statement:  'on " + collector.concepts.front()->uri +
                         ":{ map = [ " + collector.captures.front()->target.uri() + " ]};'",
                     rule.line, rule.column, kMappingCode);
  }
}

}  // namespace warnings
}  // namespace compiler
}  // namespace qor
