// Unit tests that rule authors write before a rule as statement decorators
// ("@test:", "@expected:", "@dependency:", "@not_expected:", "@language:",
// "@stem:"): the records they become and the walk that reads them from one
// source and hands every rule to the rule-test runner.

#ifndef ZENTAK_COMPILER_PASSES_TEST_DECORATORS_H_
#define ZENTAK_COMPILER_PASSES_TEST_DECORATORS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compiler/frontend/ast.h"

namespace qor {
namespace compiler {

// Trims `text` in place at both ends (spaces and bytes 0x00 to 0x0D) and
// returns its comparison form: no white space, U+2019 folded to "'". Texts
// with equal identifiers count as the same covered text.
std::string make_string_identifier(std::string& text);

// One concept a test expects.
struct ExpectedResult {
  // An "@expected" or "@dependency" item: "text = uri", split at the last
  // "="; without one the uri stays empty (the rule's target is meant).
  explicit ExpectedResult(std::string const& item);
  // The item a test without "@expected" gets: `uri` over the whole sentence
  // `text`, whose curly single quotes become "'"; it is not trimmed.
  ExpectedResult(std::string const& text, std::string const& uri);

  std::string text;
  std::string identifier;
  // Empty until the rule's target is filled in.
  std::string uri;
  bool found = false;
  // Comparison remarks, filed as warnings with the test's report.
  std::vector<std::string> messages;
};

// A concept URI that a test must not produce.
struct NotExpectedResult {
  explicit NotExpectedResult(std::string uri_in) : uri(std::move(uri_in)) {}

  std::string uri;
  std::vector<std::string> messages;
};

// One test of one rule.
struct TestCase {
  std::string sentence;
  // Where its "@test" decorator begins: the position of the test's reports.
  std::int32_t line = 0;
  std::int32_t column = 0;
  // Empty: any language.
  std::string language;
  std::vector<ExpectedResult> expected;
  std::vector<ExpectedResult> dependencies;
  std::vector<NotExpectedResult> not_expected;
};

// Reads the decorators of one source into `tests` and calls `on_rule` for
// every rule, in source order, also inside namespaces and chains. Decorators
// attach to the tests pending in `tests`, which the caller empties after each
// rule. Warnings and errors are filed under the current source.
//
//   StatementDecoratorsVisitor visitor(tests, on_rule, language);
//   visitor.walk(root);
class StatementDecoratorsVisitor {
 public:
  using OnRule = std::function<void(ast::node::Rule const&)>;

  // `context_language`: the compile option "language", empty when absent.
  StatementDecoratorsVisitor(std::vector<TestCase>& tests, OnRule on_rule,
                             std::string context_language);

  void walk(ast::node::Root const& root);

  // The walk's visits (ast::Visitor).
  bool enter(ast::node::Rule const& rule);
  bool enter(ast::node::StatementDecorator const& decorator);

 private:
  // True when current_ designates a test of tests_.
  bool valid() const;

  std::vector<TestCase>& tests_;
  OnRule on_rule_;
  bool enabled_ = true;
  std::int32_t current_ = -1;
  std::string language_;
  std::string const context_language_;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_PASSES_TEST_DECORATORS_H_
