/*
 * Tests the grammar for a statement decorator line, @keyword: text, through run_rule. run_rule
 * reports whether the rule matched, the attribute, the offset where parsing stopped, and the
 * diagnostics. The keyword must be one the grammar knows, and the text runs to the line end.
 */
#include "compiler/frontend/statement_decorator_grammar.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/diagnostic_lines.h"
#include "support/grammar_harness.h"

namespace {

using qor::compiler::StatementDecoratorGrammar;
using qor::compiler::ast::node::StatementDecorator;
using zentak_test::error_messages;
using zentak_test::run_rule;

TEST(StatementDecoratorGrammarTest, Keywords) {
  StatementDecoratorGrammar const grammar;
  for (std::string keyword :
       {"stem", "test", "dependency", "expected", "not_expected", "language"}) {
    // Each built-in keyword, followed by a colon, text and a line feed, yields that keyword and
    // the text.
    auto const run = run_rule<StatementDecorator>(grammar, "@" + keyword + ":x\n");
    EXPECT_TRUE(run.matched) << keyword;
    EXPECT_EQ(run.attribute.keyword, keyword);
    EXPECT_EQ(run.attribute.text, "x");
    EXPECT_TRUE(run.diagnostics.empty()) << keyword;
  }
}

TEST(StatementDecoratorGrammarTest, TextLineEndAndLocation) {
  StatementDecoratorGrammar const grammar;
  std::string const source = "/* c */\n  @test:  John   Zorvex // c\r\nrule";
  // Comments and blanks before the @ are skipped; the location points at the @, offset 10, after
  // the 8-byte comment line and two blanks.
  auto const run = run_rule<StatementDecorator>(grammar, source);
  ASSERT_TRUE(run.matched);
  EXPECT_EQ(run.attribute.keyword, "test");
  // Leading blanks are dropped, a run of inner blanks becomes one, and a // stays part of the
  // text.
  EXPECT_EQ(run.attribute.text, "John Zorvex // c");
  // Parsing stops after the CR LF, just before rule.
  EXPECT_EQ(run.stop, source.size() - 4);
  EXPECT_EQ(run.attribute.location.position(), 2u);
  EXPECT_EQ(run.attribute.location.base() - source.begin(), 10);
}

TEST(StatementDecoratorGrammarTest, Faults) {
  StatementDecoratorGrammar const grammar;
  for (std::string source :
       {"@test:\n", "@ test: x\n", "@foo: x\n", "@test: x", "@tests: x\n", "@test : x\n"}) {
    auto const run = run_rule<StatementDecorator>(grammar, source);
    EXPECT_FALSE(run.matched) << source;
    EXPECT_EQ(error_messages(run.diagnostics),
              (std::vector<std::string>{"Could not parse rule decorator. Available decorators "
                                        "(@test:,@expected:,@dependency:@language)"}))
        << source;
  }
  // Without the @ the rule fails without adding a diagnostic.
  auto const not_a_decorator = run_rule<StatementDecorator>(grammar, "test: x\n");
  EXPECT_FALSE(not_a_decorator.matched);
  EXPECT_TRUE(not_a_decorator.diagnostics.empty());
}

TEST(StatementDecoratorGrammarTest, AddedKeywords) {
  StatementDecoratorGrammar grammar;
  // Adding an empty keyword does not stop @note from parsing.
  grammar.add_keyword("");
  grammar.add_keyword("note");
  auto const run = run_rule<StatementDecorator>(grammar, "@note: x\n");
  EXPECT_TRUE(run.matched);
  EXPECT_EQ(run.attribute.keyword, "note");
  // The longest keyword wins.
  grammar.add_keyword("notes");
  EXPECT_EQ(run_rule<StatementDecorator>(grammar, "@notes: x\n").attribute.keyword, "notes");
}

}  // namespace
