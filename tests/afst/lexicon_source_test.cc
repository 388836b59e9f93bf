/*
 * Tests build_lexicon, which compiles lexicon lines from a stream or a vector into one minimised
 * transducer whose symbol tables are named "lower" and "upper". Its result is checked against
 * building the same lines with Builder, uniting them and minimising over label pairs. Further
 * tests cover shared endings, multi-character symbols written between \< and >, and error messages
 * that carry the faulty line's number.
 */
#include "afst/lexicon_source.h"

#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "afst/builder.h"
#include "afst/network_algorithms.h"
#include "afst/text_input.h"
#include "support/network_paths.h"
#include "support/network_shapes.h"

namespace {

using qor::afst::build_lexicon;
using Strings = std::set<std::string>;

TEST(LexiconSourceTest, WordsWithSeveralReadingsMinimised) {
  // CRLF endings, a blank line and a repeated line are all accepted. The repeat adds no
  // transduction, and "\:" puts a colon into the input.
  std::istringstream lines(
      "haus:haus[+Nn]\r\n"
      "haus:haus[+Verb]\n"
      "\n"
      "maus:maus[+Nn]\n"
      "haus:haus[+Nn]\n"
      "a\\:b:colon\n");
  auto const network = build_lexicon(lines);
  // Each path is rendered as input:output, with the tag brackets dropped.
  EXPECT_EQ(zentak_test::transductions(*network),
            Strings({"haus:haus+Nn", "haus:haus+Verb", "maus:maus+Nn", "a:b:colon"}));
  EXPECT_EQ(network->InputSymbols()->Name(), "lower");
  EXPECT_EQ(network->OutputSymbols()->Name(), "upper");
}

// The network built directly equals the builder's minimisation over label
// pairs of the lines' union: words with several readings, shared beginnings
// and endings, non-ASCII, regex lines with and without a repeating closure.
TEST(LexiconSourceTest, SameNetworkAsMinimisingTheUnion) {
  std::vector<std::vector<std::string>> const lexicons{
      {"haus:haus[+Nn]", "haus:haus[+Verb]", "maus:maus[+Nn]", "häuser:haus[+Nn][+Pl]",
       "mäuse:maus[+Nn][+Pl]", "ran:run[+V][+Past]", "run:run[+V]", "runs:run[+V][+3sg]",
       "東京:東京[+Prop]", "zeit:zeit[+Nn]", "zeiten:zeit[+Nn][+Pl]"},
      {"walked:walk[+V][+Past]", "regex:(a|b)c", "regex:x(y)?z", "talked:talk[+V][+Past]",
       "abc:abc"},
      {"regex:(a)+b", "ab:ab[+X]", "b:b"},
  };
  for (auto const& lines : lexicons) {
    qor::afst::Builder builder;
    for (std::string const& line : lines) {
      builder.open_rule();
      qor::afst::push_arcs_line(builder, line);
      builder.close_rule();
    }
    builder.applyUnion(0);
    qor::afst::minimize_label_pairs(builder.simple_copy().get());
    std::shared_ptr<fst::StdVectorFst> const expected = builder.simple_copy();
    std::shared_ptr<fst::StdVectorFst> const actual = build_lexicon(lines);
    EXPECT_EQ(actual->NumStates(), expected->NumStates()) << lines.front();
    // Paths are compared only up to 12 symbols, since "(a)+b" makes the network cyclic and its
    // transductions endless.
    EXPECT_EQ(zentak_test::transductions_up_to(*actual, 12),
              zentak_test::transductions_up_to(*expected, 12))
        << lines.front();
    // rfind at position 0 tests for a prefix; the cyclic lexicon has no shapes to compare.
    if (lines.front().rfind("regex:(a)+", 0) == 0) continue;  // cyclic: no shapes
    zentak_test::NetworkShapes shapes;
    EXPECT_TRUE(shapes.of(*expected) == shapes.of(*actual)) << lines.front();
  }
}

TEST(LexiconSourceTest, EqualEndingsShareTheirStates) {
  auto const network = build_lexicon(std::vector<std::string>{"kaus:kaus[+Nn]", "maus:maus[+Nn]"});
  // start, after k or m, after a, after u, after s, final.
  EXPECT_EQ(network->NumStates(), 6);
}

TEST(LexiconSourceTest, NoLinesMatchNothing) {
  auto const network = build_lexicon(std::vector<std::string>{});
  EXPECT_TRUE(zentak_test::accepted_inputs(*network).empty());
}

TEST(LexiconSourceTest, OneInputSymbolOfSeveralCharacters) {
  auto const network = build_lexicon(std::vector<std::string>{
      "V-Pres\\<+p1>Nn-:[#3]", "a\\<-s1>b\\<+m1_x>:[#1]", "c\\:\\\\<d:e"});
  // With a space between symbols, each \<...> group shows as one symbol apart from the single
  // characters.
  EXPECT_EQ(zentak_test::transductions(*network, " "),
            Strings({"V - P r e s +p1 N n -:#3", "a -s1 b +m1_x:#1",
                     "c : \\ < d:e"}));
  // A symbol left open, one that is empty, or one with ':' before its '>' throws.
  for (char const* line : {"a\\<b", "a\\<>b", "a\\<b:c>"}) {
    EXPECT_THROW(build_lexicon(std::vector<std::string>{line}), std::runtime_error) << line;
  }
}

// Lines that push_arcs_line would push only in part, or not as written.
TEST(LexiconSourceTest, FaultyLinesNameTheirLine) {
  struct Case {
    const char* line;
    const char* message;
  };
  Case const cases[] = {
      {"a\\qb", "line 2: Invalid escaped character"},
      {"regex:a)", "line 2: ')' without '('"},
      {"regex:(ab", "line 2: a group is not closed"},
      {"regex:(ab){2", "line 2: the count after ')' has no '}'"},
      {"regex:a|b", "line 2: '|' outside a group"},
      {"a:[format]", "line 2: 'a' is written where a group token belongs"},
      {"regex:", "line 2: no symbols"},
      {"a\xFF", "line 2: "},
      {"\\u12", "line 2: "},
  };
  for (Case const& c : cases) {
    try {
      build_lexicon(std::vector<std::string>{"ok", c.line, "ok2"});
      ADD_FAILURE() << c.line << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), ::testing::StartsWith(c.message)) << c.line;
    }
  }
}

}  // namespace
