// Hand-built syntax trees for tests of the passes that read or rewrite them.
//
//   rule(cap({tok("a"), op(RuleOperator::gap), cap({tok("b")}, "B")}), 3)

#ifndef ZENTAK_TESTS_SUPPORT_AST_BUILDER_H_
#define ZENTAK_TESTS_SUPPORT_AST_BUILDER_H_

#include <cstdint>
#include <string>
#include <utility>

#include "compiler/frontend/ast.h"

namespace zentak_test {

namespace ast = qor::compiler::ast::node;

// A token with only a literal.
inline ast::RuleToken tok(std::string literal) {
  ast::RuleToken token;
  token.literal = std::move(literal);
  return token;
}

// A capture; an empty uri means no target.
inline ast::RuleCapture cap(ast::RuleElements elements, std::string uri = "") {
  ast::RuleCapture capture;
  capture.elements = std::move(elements);
  capture.target.set_uri(std::move(uri));
  return capture;
}

inline ast::RuleGroup grp(ast::RuleElements elements, bool negated = false) {
  ast::RuleGroup group;
  group.elements = std::move(elements);
  group.negated = negated;
  return group;
}

inline ast::RuleConcept con(std::string uri, ast::RuleElements elements = {}) {
  ast::RuleConcept concept_ref;
  concept_ref.uri = std::move(uri);
  concept_ref.elements = std::move(elements);
  return concept_ref;
}

inline ast::RuleOperator op(ast::RuleOperator::Type type) { return ast::RuleOperator{type}; }

inline ast::Rule rule(ast::RuleCapture body, std::int32_t line) {
  return ast::Rule{std::move(body), line};
}

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_AST_BUILDER_H_
