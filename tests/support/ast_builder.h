// Hand-built syntax trees for tests of the passes that read or rewrite them.
//
//   rule(cap({tok("a"), op(RuleOperator::gap), cap({tok("b")}, "B")}), 3)
//   root({ns("geo", {chain({rule(cap({tok("a")}, "A"), 1)})})})

#ifndef ZENTAK_TESTS_SUPPORT_AST_BUILDER_H_
#define ZENTAK_TESTS_SUPPORT_AST_BUILDER_H_

#include <cstdint>
#include <string>
#include <utility>

#include "compiler/frontend/ast.h"

namespace zentak_test {

namespace ast = qor::compiler::ast::node;

// A token built part by part: tok().lit("New").prop("nf").
struct Tok : ast::RuleToken {
  Tok lit(std::string text) const { return with([&](Tok& t) { t.literal = std::move(text); }); }
  Tok stem_(std::string text) const { return with([&](Tok& t) { t.stem = std::move(text); }); }
  Tok pos_(std::string text) const { return with([&](Tok& t) { t.pos = std::move(text); }); }
  Tok prop(std::string text) const {
    return with([&](Tok& t) { t.properties.insert(std::move(text)); });
  }
  Tok comp(std::string text) const {
    return with([&](Tok& t) { t.components.insert(std::move(text)); });
  }
  Tok head_(std::string text) const { return with([&](Tok& t) { t.head = std::move(text); }); }
  Tok len(std::int16_t min) const { return with([&](Tok& t) { t.length.emplace(min, boost::none); }); }
  Tok len(std::int16_t min, std::int16_t max) const {
    return with([&](Tok& t) { t.length.emplace(min, max); });
  }
  // The repetition suffix.
  Tok rep(std::string suffix) const {
    return with([&](Tok& t) { t.closure = std::move(suffix); });
  }

 private:
  template <class F>
  Tok with(F change) const {
    Tok copy = *this;
    change(copy);
    return copy;
  }
};

inline Tok tok() { return Tok(); }

// A token with only a literal.
inline ast::RuleToken tok(std::string literal) { return tok().lit(std::move(literal)); }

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

// A group with a repetition suffix ("+", "*", "?" or a count such as "2,3").
// Takes char const* so that a literal suffix is not taken for the negated flag.
inline ast::RuleGroup grp(ast::RuleElements elements, char const* suffix, bool negated = false) {
  ast::RuleGroup group = grp(std::move(elements), negated);
  group.closure = suffix;
  return group;
}

inline ast::RuleConcept con(std::string uri, ast::RuleElements elements = {}) {
  ast::RuleConcept concept_ref;
  concept_ref.uri = std::move(uri);
  concept_ref.elements = std::move(elements);
  return concept_ref;
}

// City@(k=v): the concept reference with attribute tests.
inline ast::RuleConcept tested(ast::RuleConcept concept_ref, qor::AttributeList tests) {
  concept_ref.attributes = std::move(tests);
  return concept_ref;
}

// City{^ ... ^}: the inner pattern anchored at its begin, its end or both.
inline ast::RuleConcept anchored(ast::RuleConcept concept_ref, bool begin, bool end) {
  if (begin) concept_ref.leading_marker = "*";
  if (end) concept_ref.trailing_marker = "*";
  return concept_ref;
}

// { ... } = City(k=v): the capture with a target that has attributes.
inline ast::RuleCapture cap(ast::RuleElements elements, std::string uri,
                            qor::AttributeList attributes) {
  ast::RuleCapture capture = cap(std::move(elements));
  capture.target = ast::AssignCaptureGroup(std::move(uri), std::move(attributes));
  return capture;
}

inline ast::RuleOperator op(ast::RuleOperator::Type type) { return ast::RuleOperator{type}; }

inline ast::Rule rule(ast::RuleCapture body, std::int32_t line) {
  return ast::Rule{std::move(body), line};
}

// Statements around rules: a namespace, a chain (priority group) and the
// tree of one source.
inline ast::Namespace ns(std::string name, ast::Statements statements) {
  return ast::Namespace{std::move(name), std::move(statements)};
}

inline ast::PriorityGroup chain(ast::Statements statements) {
  return ast::PriorityGroup{std::move(statements)};
}

inline ast::Root root(ast::Statements statements) { return ast::Root{std::move(statements)}; }

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_AST_BUILDER_H_
