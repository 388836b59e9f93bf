/*
 * Checks VariableGrammar, which parses a single "define: name = value;", and parse_variable_data,
 * which scans a whole source for such defines and returns them as Variable statements of a Root
 * together with diagnostics keyed by file name. A grammar built with true files "Could not parse
 * Variable" itself. One built with false leaves the report to the enclosing rule. The scan reports
 * a broken define and goes on, and each scan starts from an empty store.
 */
#include "compiler/frontend/define_scan.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/grammar_context.h"
#include "compiler/frontend/variable_grammar.h"
#include "support/compiler_blackboard.h"
#include "support/diagnostic_lines.h"
#include "support/grammar_harness.h"

namespace {

using qor::compiler::SourceParseResult;
using qor::compiler::VariableGrammar;
using qor::compiler::ast::node::Variable;
using zentak_test::BoundBlackboard;
using zentak_test::error_messages;
using zentak_test::run_rule;

// "name=value" for each define of the root, in order.
std::vector<std::string> defines(qor::compiler::ast::node::Root const& root) {
  std::vector<std::string> result;
  for (auto const& statement : root.statements) {
    // boost::get throws if a statement is not a Variable; every statement from a define scan is
    // expected to be one.
    Variable const& define = boost::get<Variable>(statement);
    result.push_back(define.name + "=" + define.value);
  }
  return result;
}

TEST(VariableGrammarTest, NameAndValue) {
  VariableGrammar const grammar(true);
  struct Case {
    std::string source;
    std::string name;
    std::string value;
  };
  // The value is everything after "=" up to the semicolon, keeping trailing spaces, newlines and
  // even "//" text inside it. Comments before the keyword, colon, name and value are skipped.
  std::vector<Case> const cases = {
      {"define : a = b c ;", "a", "b c "},
      {"define:a=x\ny;", "a", "x\ny"},
      {"/* c */ define // c\n : a_1 = /* c */ \"x\" // y;", "a_1", "\"x\" // y"},
  };
  for (Case const& c : cases) {
    auto const run = run_rule<Variable>(grammar, c.source);
    EXPECT_TRUE(run.matched) << c.source;
    EXPECT_EQ(run.attribute.name, c.name) << c.source;
    EXPECT_EQ(run.attribute.value, c.value) << c.source;
    // The stop equals the source size, so the closing semicolon is consumed.
    EXPECT_EQ(run.stop, c.source.size()) << c.source;
    EXPECT_TRUE(run.diagnostics.empty()) << c.source;
  }
}

TEST(VariableGrammarTest, BrokenDefines) {
  VariableGrammar const reporting(true);
  VariableGrammar const silent(false);
  // The broken forms are: an empty value, a missing name, a missing "=", a hyphen in the name, and
  // a missing semicolon.
  for (std::string source : {"define: a = ;", "define: = b;", "define: a b;", "define: a-b = c;",
                             "define: a = b"}) {
    auto const run = run_rule<Variable>(reporting, source);
    EXPECT_FALSE(run.matched) << source;
    EXPECT_EQ(error_messages(run.diagnostics),
              (std::vector<std::string>{"Could not parse Variable"}))
        << source;
    // Without a handler of its own, the enclosing rule reports.
    auto const passed_on = run_rule<Variable>(silent, source);
    EXPECT_FALSE(passed_on.matched) << source;
    ASSERT_EQ(error_messages(passed_on.diagnostics).size(), 1u) << source;
    EXPECT_EQ(error_messages(passed_on.diagnostics)[0].find("Invalid syntax: expected "), 0u)
        << source;
  }
  // Without the colon, the text is not taken as a define at all: no match and no report.
  auto const no_colon = run_rule<Variable>(reporting, "define a = b;");
  EXPECT_FALSE(no_colon.matched);
  EXPECT_TRUE(no_colon.diagnostics.empty());
}

TEST(DefineScanTest, FindsDefinesOutsideComments) {
  BoundBlackboard const bound;
  // A record filed before the scan is gone afterwards, since the blackboard's store is empty once
  // the scan ends.
  qor::compiler::compiler_error("from an earlier parse", 1, 1, "", 0);
  SourceParseResult const result = qor::compiler::parse_variable_data(
      *bound.blackboard,
      "redefine:a=b;\n"
      "rule:{ <\"define: c = d;\"> };\n"
      "// define: x = y;\n"
      "/* define: z = w; */ define : e = f g ;",
      "a.zek");
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.diagnostics.empty());
  EXPECT_TRUE(bound->error_info->sinks.empty());
  // Defines are found anywhere outside comments, including inside the word "redefine" and inside a
  // quoted rule literal.
  EXPECT_EQ(defines(result.root), (std::vector<std::string>{"a=b", "c=d", "e=f g "}));
}

TEST(DefineScanTest, EmptyAndPlainSources) {
  BoundBlackboard const bound;
  for (std::string source : {"", "  // c", "rule:{ <\"a\"> };"}) {
    SourceParseResult const result = qor::compiler::parse_variable_data(*bound.blackboard, source,
                                                                        "a.zek");
    EXPECT_TRUE(result.ok) << source;
    EXPECT_TRUE(result.diagnostics.empty()) << source;
    EXPECT_TRUE(result.root.statements.empty()) << source;
  }
}

TEST(DefineScanTest, BrokenDefineIsReportedAndTheScanGoesOn) {
  BoundBlackboard const bound;
  SourceParseResult const kept = qor::compiler::parse_variable_data(
      *bound.blackboard, "define: a = b; define: c d; define: e = f;", "a.zek");
  EXPECT_FALSE(kept.ok);
  EXPECT_EQ(error_messages(kept.diagnostics.at("a.zek")),
            (std::vector<std::string>{"Could not parse Variable"}));
  // The broken middle define is dropped, while the defines on both sides of it are kept.
  EXPECT_EQ(defines(kept.root), (std::vector<std::string>{"a=b", "e=f"}));
  // The next scan starts from no diagnostics.
  SourceParseResult const next =
      qor::compiler::parse_variable_data(*bound.blackboard, "define: a = b;", "a.zek");
  EXPECT_TRUE(next.ok);
  EXPECT_TRUE(next.diagnostics.empty());
}

// The new thread has an untouched per-thread parser message registry. The test registers a message
// under a rule name there, rescans the same source, and expects the same report.
TEST(DefineScanTest, MessageDoesNotDependOnEarlierGrammars) {
  // A fresh thread has built no other grammar; the source grammar registers
  // a message for the start rule's name that must not change the report.
  std::vector<std::string> fresh, registered;
  // The thread is joined before the checks below, so both vectors are filled when they are read.
  std::thread([&] {
    BoundBlackboard const bound;
    std::string const source = "x; define: a b; define: c = d;";
    fresh = error_messages(qor::compiler::parse_variable_data(*bound.blackboard, source, "a.zek")
                               .diagnostics.at("a.zek"));
    qor::compiler::get_parser_diagnostics().add("duriviroz", "Invalid zentakian syntax ");
    registered = error_messages(
        qor::compiler::parse_variable_data(*bound.blackboard, source, "a.zek")
            .diagnostics.at("a.zek"));
  }).join();
  EXPECT_EQ(fresh, (std::vector<std::string>{"Could not parse Variable"}));
  EXPECT_EQ(registered, fresh);
}

}  // namespace
