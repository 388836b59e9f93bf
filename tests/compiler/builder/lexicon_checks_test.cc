// The checks of a lexicon statement before collection: attribute names and
// the shapes of pattern entries that slow the lexicon lookup down.

#include "compiler/builder/lexicon_checks.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/compiler_blackboard.h"
#include "support/diagnostic_lines.h"

namespace {

using namespace zentak_test;  // NOLINT: the test fixtures
namespace ast = qor::compiler::ast::node;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string const kSlow =
    "1 7,3 2 This expression be very slow as it will check tokens until the end of sentence. ";
std::string const kDepth =
    "1 7,3 2 Multiple level of complex closures, this will slow down the processing on longer "
    "tokens.";

// The diagnostics of the entry at line 7, column 3, keeping the codes of `mask`.
std::vector<std::string> complexity_of(std::string const& entry,
                                       std::uint64_t mask = ~std::uint64_t{0}) {
  BoundBlackboard const bound;
  bound->code_mask = mask;
  qor::compiler::is_complex_regex_pattern(entry, 7, 3);
  return diagnostic_lines(bound);
}

TEST(LexiconChecksTest, ComplexPatterns) {
  struct Case {
    std::string entry;
    std::vector<std::string> diagnostics;
  };
  Case const cases[] = {
      {"((.)* )*x((.)* )*", {kSlow, kDepth, kDepth}},
      {"((.)* )+", {kSlow, kDepth}},
      {"x( (.)*)*", {kSlow, kDepth}},
      // Only the first occurrence of each shape is looked at.
      {"((.)* )x((.)* )*", {kDepth}},
      {"(a|b|c|d|e|f|g)", {"1 7,3 2 Use a range operator if possible. (a|b|c|d|e|f|g)"}},
      {"x(a|b|c|d|e|f|g)+", {"1 7,3 2 Use a range operator if possible. (a|b|c|d|e|f|g)+"}},
      {"(a|b|c|d|e|f)", {}},
      {"((a)+b)+", {kDepth}},
      // Depth starts again once the outermost group is closed.
      {"(a)+(b)+", {}},
      {"a|b", {"0 7,3 0 Missing round brackets."}},
      {"a)b", {}},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(complexity_of(c.entry), c.diagnostics) << c.entry;
  }
}

TEST(LexiconChecksTest, CodeTwoIsMaskable) {
  EXPECT_THAT(complexity_of("((a)+b)+", ~std::uint64_t{2}), IsEmpty());
  // Errors carry no code and stay.
  EXPECT_THAT(complexity_of("a|b", ~std::uint64_t{2}),
              ElementsAre("0 7,3 0 Missing round brackets."));
}

// A fault of the pattern splitter is a warning with code 64; the pattern is
// still walked.
TEST(LexiconChecksTest, SplitterFaults) {
  std::vector<std::string> const escape = complexity_of(R"(a\q|b)");
  ASSERT_EQ(escape.size(), 2u);
  EXPECT_THAT(escape[0], ::testing::StartsWith("1 7,3 64 "));
  EXPECT_THAT(escape[0], ::testing::EndsWith(R"( in 'a\q|b')"));
  EXPECT_EQ(escape[1], "0 7,3 0 Missing round brackets.");
  // A trailing backslash makes the splitter throw: reported the same way.
  std::vector<std::string> const cut = complexity_of("(a)+\\");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_THAT(cut[0], ::testing::StartsWith("1 7,3 64 "));
  EXPECT_THAT(cut[0], ::testing::EndsWith(" in '(a)+\\'"));
}

ast::Lexicon lexicon_with(qor::AttributeList attributes, std::vector<std::string> entries) {
  ast::Lexicon lexicon;
  lexicon.attributes = std::move(attributes);
  lexicon.line = 3;
  for (std::string& text : entries) {
    ast::LexiconEntry entry;
    entry.text = std::move(text);
    lexicon.entries.push_back(std::move(entry));
  }
  return lexicon;
}

TEST(LexiconChecksTest, AttributeNames) {
  BoundBlackboard const bound("{}");
  EXPECT_TRUE(qor::compiler::check_valid_attribute(lexicon_with({{"input", "stem"}}, {})));
  EXPECT_TRUE(qor::compiler::check_valid_attribute(lexicon_with({}, {})));
  EXPECT_FALSE(qor::compiler::check_valid_attribute(
      lexicon_with({{"input", "stem"}, {"file", "\"x\""}, {"other", ""}}, {})));
  EXPECT_THAT(diagnostic_lines(bound),
              ElementsAre("0 3,0 0 Invalid lexicon attribute name, [file], valid values are "
                          "[input ]"));
}

// Only entries with wildcards are checked, each at its own line (a
// hand-built entry is on line 1).
TEST(LexiconChecksTest, OnlyPatternEntriesAreChecked) {
  BoundBlackboard const bound("{}");
  qor::compiler::warn_lexicon_complexity(lexicon_with({}, {"a b", "a|b", "x"}));
  EXPECT_THAT(diagnostic_lines(bound), ElementsAre("0 1,0 0 Missing round brackets."));
}

}  // namespace
