/*
 * Exercises the parse entry points. parse_zentak_source parses into a blackboard that the caller
 * owns and binds to the thread, so diagnostics from earlier sources stay on it and keep later
 * results failing. zentak_test::parse_source is the lenient path that keeps the statements it can.
 * parse_data is strict, builds its own blackboard and may throw. The thread's grammar context
 * holds a blackboard pointer, so every test that binds one clears it before that blackboard is
 * destroyed.
 */
#include "compiler/frontend/parse_entry.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/grammar_context.h"
#include "compiler/frontend/parse_exception.h"
#include "compiler/frontend/results.h"
#include "support/parsed_source.h"

namespace {

using qor::compiler::get_ctx;
using qor::compiler::parse_zentak_source;
using qor::compiler::unit_test::parse_data;
using zentak_test::build_blackboard;

// Clears the thread's blackboard pointer at scope exit. It is declared after the blackboard it
// guards, so it is destroyed first and the context never points at a freed blackboard, even when
// an ASSERT ends the test early.
struct Unbind {
  ~Unbind() { get_ctx().set_blackboard(nullptr); }
};

TEST(ParseEntryTest, ErrorsStayOnTheBlackboardForLaterSources) {
  auto const blackboard = build_blackboard("one.zek");
  Unbind const unbind;
  std::string const broken = "rule:{ <\"a\"> | <\"b\"> };\nrule:{ <\"c\"> };";
  // The "|" between tokens without round brackets is the syntax error. The whole first source then
  // yields no statements, and the error is filed under one.zek, the blackboard's source name, not
  // under the filename argument.
  auto const first = parse_zentak_source(*blackboard, broken, "ignored", nullptr);
  EXPECT_FALSE(first.ok);
  EXPECT_TRUE(first.root.statements.empty());

  blackboard->set_source_filename("two.zek");
  // Same blackboard: this source is clean and yields its rule, yet ok stays false because the
  // one.zek error is still there, and nothing is filed under two.zek.
  auto const second = parse_zentak_source(*blackboard, "rule:{ <\"c\"> };", "", nullptr);
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.root.statements.size(), 1u);
  ASSERT_EQ(second.diagnostics.count("one.zek"), 1u);
  EXPECT_EQ(second.diagnostics.at("one.zek").front().message,
            "Missing closing bracket '}', or maybe you used a operator without round brackets. "
            "( left %% right )");
  EXPECT_EQ(second.diagnostics.count("two.zek"), 0u);
}

TEST(ParseEntryTest, BadClosureNumbers) {
  // {2,1} has a minimum above its maximum; the lenient parse keeps only the rule before it and
  // drops the one after.
  std::string const text = "rule:{ <\"a\"> };\nlexicon:{ (a){2,1} } = X;\nrule:{ <\"b\"> };";
  auto const parsed = zentak_test::parse_source(text);
  EXPECT_FALSE(parsed.result.ok);
  EXPECT_EQ(parsed.result.root.statements.size(), 1u);
  EXPECT_EQ(parsed.errors(), std::vector<std::string>{
                                 "Invalid closure value: left is bigger than the right value. "
                                 "[{2,1}]"});

  // The strict entry throws instead, and the placeholder filename afterwards shows the thread was
  // unbound on the throwing path too.
  EXPECT_THROW(parse_data("lexicon:{ (a){2,1} } = X;"), qor::compiler::ParseException);
  EXPECT_EQ(qor::compiler::get_current_parser_filename(), "finename_notset");
}

TEST(ParseEntryTest, ParseDataIsStrict) {
  // The message is prefixed with line and column; column 10 is the first letter of the property,
  // just after the "+".
  auto const strict = parse_data("rule:{ <+Plural> };");
  EXPECT_FALSE(strict.ok);
  ASSERT_FALSE(strict.errors.empty());
  EXPECT_EQ(strict.errors[0], "(1,10): Properties should be in lowercase in strict mode.");

  auto const lenient = zentak_test::parse_source("rule:{ <+Plural> };");
  EXPECT_TRUE(lenient.result.ok);
  ASSERT_EQ(lenient.result.root.statements.size(), 1u);
  auto const& rule = boost::get<qor::compiler::ast::node::Rule>(lenient.result.root.statements[0]);
  auto const& token = boost::get<qor::compiler::ast::node::RuleToken>(rule.body.elements[0]);
  EXPECT_EQ(token.properties, std::set<std::string>{"Plural"});

  auto const named = parse_data("\nrule:{ <\"a\"> | <\"b\"> };", "n.zek");
  EXPECT_FALSE(named.ok);
  ASSERT_FALSE(named.errors.empty());
  EXPECT_EQ(named.errors[0].rfind("n.zek(2,", 0), 0u) << named.errors[0];

  auto const good = parse_data("rule:{ <\"a\"> };");
  EXPECT_TRUE(good.ok);
  EXPECT_TRUE(good.errors.empty());
  EXPECT_EQ(good.root.statements.size(), 1u);
}

// The blackboard of parse_data dies with the call: the thread must not
// stay bound to it (the address sanitizer catches a read through it).
TEST(ParseEntryTest, ParseDataUnbindsTheThread) {
  // Afterwards the context answers with the placeholder filename and reports no errors, as when
  // nothing is bound.
  parse_data("rule:{ <\"a\"> };", "x.zek");
  EXPECT_EQ(qor::compiler::get_current_parser_filename(), "finename_notset");
  EXPECT_FALSE(qor::compiler::results::has_errors());
}

TEST(ParseEntryTest, SetContextBindsWithoutParsing) {
  std::string const text = "rule:{ <\"a\"> };";
  // Binds a strict blackboard without parsing; input_start points into text, so text must outlive
  // the binding.
  auto const blackboard = qor::compiler::unit_test::set_context(text, "ctx.zek");
  Unbind const unbind;
  EXPECT_EQ(qor::compiler::get_current_parser_filename(), "ctx.zek");
  EXPECT_TRUE(qor::compiler::get_parser_strict());
  EXPECT_TRUE(blackboard->error_info->sinks.empty());
  EXPECT_EQ(get_ctx().input_start.base(), text.begin());
}

}  // namespace
