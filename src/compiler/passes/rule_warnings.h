// Advice for rule authors: rule shapes that have a cheaper equivalent. Filed
// as compiler warnings under the source being built, at the rule's line and
// column; they change nothing in the build.

#ifndef ZENTAK_COMPILER_PASSES_RULE_WARNINGS_H_
#define ZENTAK_COMPILER_PASSES_RULE_WARNINGS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/frontend/ast.h"

namespace qor {
namespace compiler {
namespace warnings {

// Visitor state of one rule's check.
struct Collector {
  // 1 per concept reference, 2 for one with nested elements or attribute
  // tests.
  std::int32_t weight = 0;
  std::vector<ast::node::RuleConcept const*> concepts;
  // Captures whose target does not begin with "$", in the order their visit
  // ended; the body comes last.
  std::vector<ast::node::RuleCapture const*> captures;
  // Tokens, operators and groups.
  std::int32_t others = 0;
  std::int32_t line = 0;
  std::int32_t column = 0;
  std::vector<std::string> const& namespaces;

  bool enter(ast::node::RuleToken const&);
  bool enter(ast::node::RuleOperator const&);
  bool enter(ast::node::RuleConcept const& concept_ref);
  void leave(ast::node::RuleCapture const& capture);
  // Counts the group and files the or-group warning for it (code 8) when it
  // is three or more simple literals, or simple stems, one operator apart.
  bool enter(ast::node::RuleGroup const& group);
};

// Visitor state of the or-group test of one group.
struct TokenCounter {
  std::int32_t tokens = 0;
  std::int32_t operators = 0;
  // '"' or '\'' from the first token; 0xFF while unset.
  char quote = static_cast<char>(0xFF);
  bool complex = false;

  bool enter(ast::node::RuleToken const& token);
  bool enter(ast::node::RuleOperator const&);
};

// Runs both checks on `rule`, enclosed by `namespaces` (empty outside any):
// the or-group test of every group, and the mapping warning (code 4) for a
// rule outside namespaces that only gives one concept reference, without
// attribute tests, a new name without attributes.
void check_for_warning(ast::node::Rule const& rule, std::vector<std::string> const& namespaces);

}  // namespace warnings
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_PASSES_RULE_WARNINGS_H_
