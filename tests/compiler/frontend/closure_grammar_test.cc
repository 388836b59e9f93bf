/*
 * Runs ClosureGrammar alone through run_rule, which reports whether it matched, the attribute it
 * built, how far it read, and the diagnostics filed. The marks *, + and ? yield themselves, and a
 * brace form yields its inner text. Brace forms with an open bound, spaces, letters or nothing
 * inside do not match, read nothing and file nothing.
 */
#include "compiler/frontend/closure_grammar.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/grammar_harness.h"

namespace {

using zentak_test::run_rule;

TEST(ClosureGrammarTest, MarksAndCounts) {
  qor::compiler::ClosureGrammar const closure;
  struct Case {
    std::string source;
    std::string text;  // empty: no closure
    std::size_t stop;
  };
  // The stop counts bytes read, so "{4}" stops at 3, past the closing brace, and "?x" stops at 1,
  // leaving x unread.
  std::vector<Case> const cases = {
      {"*", "*", 1},       {"+", "+", 1},    {"?x", "?", 1}, {"{4}", "4", 3}, {"{1,3}", "1,3", 5},
      {"{2,1}", "2,1", 5},  // numbers are checked elsewhere
      {"{2,}", "", 0},     {"{ 2 }", "", 0}, {"{a}", "", 0}, {"{}", "", 0},   {"x", "", 0},
  };
  for (Case const& c : cases) {
    auto const run = run_rule<std::string>(closure, c.source);
    EXPECT_EQ(run.matched, !c.text.empty()) << c.source;
    EXPECT_EQ(run.attribute, c.text) << c.source;
    EXPECT_EQ(run.stop, c.stop) << c.source;
    // The grammar never files a diagnostic, not even for "{2,1}"; number checks belong to the
    // closure value checks.
    EXPECT_TRUE(run.diagnostics.empty()) << c.source;
  }
}

}  // namespace
