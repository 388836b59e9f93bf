// Stem analytics over the tiny language: what the analyzer makes of single
// stems, and which findings the walk over a parsed source files.

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "compiler/passes/input_stream.h"
#include "compiler/passes/lexicon_checker.h"
#include "compiler/passes/stem_checker_visitor.h"
#include "compiler/passes/stem_collector.h"
#include "compiler/passes/unicode_print.h"
#include "support/compiler_blackboard.h"
#include "support/diagnostic_lines.h"
#include "support/parsed_source.h"
#include "support/tiny_dapset.h"

namespace {

using namespace zentak_test;  // NOLINT: the test fixtures
namespace analytics = qor::compiler::analytics;
namespace syntax = qor::compiler::ast;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A word tiny's dictionary lacks: read as its own stem, marked "nf".
char const kUnknown[] = "zorp";

TEST(UnicodePrintTest, KeepsLettersDigitsAndPunctuationUpToSlash) {
  struct Case {
    char const* text;
    char const* printed;
  };
  Case const cases[] = {
      {"a\tb@c \xC3\xA9-.", "a<\\u9>b<\\u40>c \xC3\xA9-."},
      {"", ""},
      {"x9 !\"#$%&'()*+,-./", "x9 !\"#$%&'()*+,-./"},
      // The neighbours of the copied range, a symbol and a control character.
      {"\x1F:~\xE2\x82\xAC\n", "<\\u1f><\\u3a><\\u7e><\\u20ac><\\ua>"},
      // Escapes are read as the characters they stand for.
      {"\\u0041\\u0009", "A<\\u9>"},
  };
  for (Case const& c : cases) EXPECT_EQ(analytics::unicode_print(c.text), c.printed) << c.text;
}

TEST(UnicodePrintTest, InvalidUtf8Throws) {
  EXPECT_ANY_THROW(analytics::unicode_print("a\xC3"));
}

// One copy of the tiny installation for the whole suite: every blackboard
// makes its own engine over it.
class StemAnalyticsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tiny_ = new TinyDapset(); }
  static void TearDownTestSuite() {
    delete tiny_;
    tiny_ = nullptr;
  }

  // Compile options with "language":"tiny" and `more` members (",..." JSON).
  static std::string options(std::string const& more = "") {
    return R"({"language":"tiny","dapset":")" + tiny_->dapset().string() + "\"" + more + "}";
  }

  struct Checked {
    std::vector<std::string> diagnostics;
    // Analyses made by the walk.
    std::uint64_t analyses = 0;
  };

  // Parses `source`, normalises its entries and walks it with a
  // StemCheckerVisitor on a blackboard made from `compile_options` that
  // keeps the codes of `mask`.
  static Checked check(std::string const& source, std::string const& compile_options = options(),
                       std::uint64_t mask = kAllCodes) {
    ParsedSource parsed = parse_source(source);
    EXPECT_THAT(parsed.errors(), IsEmpty()) << source;
    BoundBlackboard const bound(compile_options.c_str());
    bound->code_mask = mask;
    qor::compiler::input_stream::visit(*bound.blackboard, parsed.result.root);
    std::uint64_t const before = analytics::analyses_on_this_thread();
    analytics::StemCheckerVisitor state(*bound.blackboard);
    syntax::Visitor<analytics::StemCheckerVisitor>(state).walk(parsed.result.root);
    return {diagnostic_lines(bound), analytics::analyses_on_this_thread() - before};
  }

  // A stem lexicon holding `entries`, on line 2.
  static std::string lexicon(std::string const& entries, std::string const& input = "stem") {
    return "// entries on line 2\nlexicon:(input=\"" + input + "\"){ " + entries +
           " } = Motion;\n";
  }

  static TinyDapset* tiny_;
};

TinyDapset* StemAnalyticsTest::tiny_ = nullptr;

// The findings at `line` and `column` with code `code` (type 1, a warning,
// unless the code is 0).
std::string walks_at(int line, int column, int code = 1) {
  return std::to_string(code == 0 ? 0 : 1) + " " + std::to_string(line) + "," +
         std::to_string(column) + " " + std::to_string(code) +
         " The stem of the lexicon entry 'walks' stems to -> walk ,";
}
std::string not_found_at(int column) {
  return "1 2," + std::to_string(column) + " 1 The stem has not been found '" + kUnknown + "'";
}
// The first entry of lexicon() with the stem stream.
std::string const kWalks = walks_at(2, 25);

TEST_F(StemAnalyticsTest, IsValidStem) {
  BoundBlackboard const bound(options().c_str());
  struct Case {
    std::string text;
    std::int32_t status;
    char const* stems;
  };
  Case const cases[] = {
      {"walk", analytics::kOwnStem, ""},
      // Two readings (Nn-Sg, V-Pres), one stem.
      {"dog", analytics::kOwnStem, ""},
      // Readings V-Pres+3+Sg and Nn-Pl... but only the first dictionary's.
      {"walks", analytics::kNotOwnStem, "walk ,"},
      {"dogs", analytics::kNotOwnStem, "dog ,"},
      {kUnknown, analytics::kStemNotFound, ""},
      // Several words: the last word that is its own stem decides, and the
      // others still list their stems.
      {"walks dog", analytics::kOwnStem, "walk ,"},
      {std::string("dog ") + kUnknown, analytics::kStemNotFound, ""},
      {std::string(kUnknown) + "  dog", analytics::kOwnStem, ""},
      {"walks dogs", analytics::kNotOwnStem, "walk ,dog ,"},
  };
  for (Case const& c : cases) {
    std::uint64_t const before = analytics::analyses_on_this_thread();
    analytics::StemCollectorResults const results =
        analytics::is_valid_stem(*bound->analyzer, c.text);
    EXPECT_EQ(results.status, c.status) << c.text;
    EXPECT_EQ(results.stems, c.stems) << c.text;
    EXPECT_EQ(analytics::analyses_on_this_thread() - before, 1u) << c.text;
    EXPECT_TRUE(results.analysis.has_document()) << c.text;
  }
}

TEST_F(StemAnalyticsTest, StemLexiconsAndStemTokens) {
  struct Case {
    std::string source;
    std::vector<std::string> diagnostics;
    std::uint64_t analyses;
  };
  Case const cases[] = {
      {lexicon("walks"), {kWalks}, 1},
      {lexicon("walk, dog"), {}, 2},
      {lexicon(kUnknown), {not_found_at(25)}, 1},
      // Patterns and one-byte entries are never analysed.
      {lexicon("wal(k|ks), a, x"), {}, 0},
      {lexicon("walks", "lemma"), {walks_at(2, 26)}, 1},
      // A rule token's stem, at the token; literals are not stems.
      {"rule:{ <\"walks\"> ..\n <'walks'> } = Motion;\n", {walks_at(2, 2)}, 1},
      {"rule:{ <'wal(k|ks)'> (<'a'> | Cat) } = Motion;\n", {}, 0},
      // Inside namespaces and chains, concepts and groups.
      {"namespace n {\n lexicon:(input=\"stem\"){ walks } = Motion;\n"
       "chain [ rule:{ ( Cat[ <'dogs'> ] | <'walks'> ) } = Motion; ] }\n",
       {walks_at(2, 26), "1 3,23 1 The stem of the lexicon entry 'dogs' stems to -> dog ,",
        walks_at(3, 36)},
       3},
  };
  for (Case const& c : cases) {
    Checked const checked = check(c.source);
    EXPECT_EQ(checked.diagnostics, c.diagnostics) << c.source;
    EXPECT_EQ(checked.analyses, c.analyses) << c.source;
  }
}

TEST_F(StemAnalyticsTest, OtherInputStreamsAreNotChecked) {
  for (char const* input :
       {"literal", "canonical", "normalized_literal", "component", "head"}) {
    Checked const checked = check(lexicon("walks, Walks", input));
    EXPECT_THAT(checked.diagnostics, IsEmpty()) << input;
    EXPECT_EQ(checked.analyses, 0u) << input;
  }
  Checked const no_input = check("lexicon:{ walks } = Motion;\n");
  EXPECT_THAT(no_input.diagnostics, IsEmpty());
  EXPECT_EQ(no_input.analyses, 0u);
}

TEST_F(StemAnalyticsTest, StrictMakesStemsToAnError) {
  Checked const strict = check(lexicon("walks, " + std::string(kUnknown)) +
                                   "rule:{ <'walks'> } = Motion;\n",
                               options(R"(,"strict":"true")"));
  EXPECT_THAT(strict.diagnostics,
              ElementsAre(walks_at(2, 25, 0), not_found_at(32), walks_at(3, 8, 0)));
  // Ignoring code 1 drops the warnings, never the strict error.
  Checked const ignored = check(lexicon("walks, " + std::string(kUnknown)),
                                options(R"(,"strict":"true")"), kAllCodes & ~std::uint64_t{1});
  EXPECT_THAT(ignored.diagnostics,
              ElementsAre(walks_at(2, 25, 0)));
  Checked const loose = check(lexicon("walks"), options(), kAllCodes & ~std::uint64_t{1});
  EXPECT_THAT(loose.diagnostics, IsEmpty());
}

TEST_F(StemAnalyticsTest, NormalizedStems) {
  std::string const wrong =
      "1 2,36 32 Lexicon entry has a wrong normalized stem: Walks:walks -> walk ,";
  struct Case {
    std::string entries;
    std::vector<std::string> diagnostics;
    std::uint64_t analyses;
  };
  Case const cases[] = {
      {"walk", {}, 1},
      // As written, then normalised; "walks" is found, so nothing to
      // capitalise.
      {"Walks", {wrong}, 2},
      {"walks", {"1 2,36 32 Lexicon entry has a wrong normalized stem: walks:walks -> walk ,"},
       2},
      // Right as written: the normalised form ("paris", stem "Paris") is not
      // looked at.
      {"Paris", {}, 1},
      {"paris", {"1 2,36 32 Lexicon entry has a wrong normalized stem: paris:paris -> Paris ,"},
       2},
      // Not found as written: reported with the entry, and no further look.
      {"Zorp", {"1 2,36 1 The stem has not been found 'Zorp'"}, 1},
      {"Wal(k|ks)", {}, 0}, {"W", {}, 0},
  };
  for (Case const& c : cases) {
    Checked const checked = check(lexicon(c.entries, "normalized_stem"));
    EXPECT_EQ(checked.diagnostics, c.diagnostics) << c.entries;
    EXPECT_EQ(checked.analyses, c.analyses) << c.entries;
  }
  // No strict error for this form; the entry stands one column further.
  EXPECT_THAT(check(lexicon("Walks", "normalized_lemma"), options(R"(,"strict":"true")"))
                  .diagnostics,
              ElementsAre("1 2,37 32 Lexicon entry has a wrong normalized stem: Walks:walks -> "
                          "walk ,"));
}

TEST_F(StemAnalyticsTest, StemDecoratorSwitchesChecking) {
  std::string const source =
      "lexicon:(input=\"stem\"){ walks } = Motion;\n"
      "@stem: off\n"
      "lexicon:(input=\"stem\"){ walks } = Motion;\n"
      "namespace n { lexicon:(input=\"stem\"){ walks } = Motion; }\n"
      "rule:{ <'walks'> } = Motion;\n"
      "@stem: On\n"
      "lexicon:(input=\"stem\"){ walks } = Motion;\n"
      "@stem: on\n"
      "rule:{ <'walks'> } = Motion;\n"
      "@test: walks\n"
      "lexicon:(input=\"stem\"){ walks } = Motion;\n";
  Checked const checked = check(source);
  EXPECT_THAT(checked.diagnostics,
              ElementsAre(walks_at(1, 25), walks_at(9, 8), walks_at(11, 25)));
  EXPECT_EQ(checked.analyses, 3u);
}

TEST_F(StemAnalyticsTest, CapitalizeNotFounds) {
  BoundBlackboard const bound(options().c_str());
  analytics::StemCollectorResults const results =
      analytics::is_valid_stem(*bound->analyzer, "zorp dog \xC3\xA9lan 9x");
  std::ostringstream out;
  analytics::CapitalizeNotFounds capitalize(out);
  capitalize.visit_all(*results.analysis.parse_results(true));
  // Only ASCII lower-case first letters of "nf" tokens change.
  EXPECT_EQ(out.str(), "Zorp dog \xC3\xA9lan 9x ");
}

TEST_F(StemAnalyticsTest, CheckersAlone) {
  BoundBlackboard bound(options().c_str());
  bound->code_mask = kAllCodes;
  std::int32_t const line = 1;
  std::int32_t const column = 3;
  analytics::CheckLexiconNone none;
  analytics::CheckLexiconStem stems(*bound.blackboard);
  std::uint64_t const before = analytics::analyses_on_this_thread();
  EXPECT_TRUE(none(line, column, "walks", "walks"));
  EXPECT_EQ(analytics::analyses_on_this_thread(), before);
  // The stem checker looks at the text to check, not at the entry.
  EXPECT_TRUE(stems(line, column, "walk", "walks"));
  EXPECT_TRUE(stems(line, column, "walks", "walk"));
  // Messages show a tab and an at sign in the escaped form.
  EXPECT_TRUE(stems(line, column, "", "dogs\tzorp@x"));
  EXPECT_THAT(diagnostic_lines(bound),
              ElementsAre("1 1,3 1 The stem of the lexicon entry 'walks' stems to -> walk ,",
                          "1 1,3 1 The stem of the lexicon entry 'dogs<\\u9>zorp<\\u40>x' "
                          "stems to -> dog ,"));
  // Without an analyzer nothing is checked.
  BoundBlackboard plain(R"({"strict":"true"})");
  plain->code_mask = kAllCodes;
  analytics::CheckLexiconStem unchecked(*plain.blackboard);
  EXPECT_TRUE(unchecked(line, column, "walks", "walks"));
  EXPECT_THAT(diagnostic_lines(plain), IsEmpty());
}

}  // namespace
