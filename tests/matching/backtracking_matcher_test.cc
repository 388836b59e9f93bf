/*
 * Builds matchers from rule networks through RuleFiles and runs them over sentences made with
 * DocBuilder; paths() renders each found path as entries like 60000001@a. Each network line gives
 * a source state, a target state and a label, and "final" lines mark accepting states. The cap:n
 * and capend:n labels appear in a path as 6000000n and 7000000n at the annotation where they
 * occur, with ">" for an end marker. Labels such as tk:, cn:, att:, prop:, short, any and sym:
 * test or record what the path passes over. Matches found by one matcher accumulate until clear().
 */
#include "matching/backtracking_matcher.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/logging.h"
#include "matching/rule_fixture.h"
#include "support/domfix/doc_builder.h"
#include "support/log_capture.h"

namespace {

using qor::Annotation;
using zentak_test::paths;

// match scans sentence 0 from its first annotation, with a pre-filter network. match_location
// starts at one given annotation, anchored or not. Both return the matcher's paths as text.
class BacktrackingMatcherTest : public ::testing::Test {
 protected:
  // The paths of `network` run with `match` over sentence 0 of `doc`; the
  // pre-filter names the labels that may begin a match.
  std::string match(domfix::DocBuilder& doc, std::string const& network, std::string const& bitset) {
    auto matcher = files_.rule(network, bitset)->get_matcher();
    auto const& list = doc.sentence(0)->annotations;
    matcher->match(list.begin(), list.end());
    return paths(*matcher);
  }

  std::string match_location(domfix::DocBuilder& doc, std::string const& network,
                             Annotation* at, bool anchored) {
    auto matcher = files_.rule(network)->get_matcher();
    // RawPtrIterator wraps the given annotation pointer so the run begins exactly there.
    matcher->match_location(qor::RawPtrIterator(at), doc.sentence(0)->annotations.end(),
                            anchored);
    return paths(*matcher);
  }

  zentak_test::RuleFiles files_;
};

// A capture around token id 1 followed by token id 2.
constexpr char kAB[] = "0 1 cap:1\n1 2 tk:1\n2 3 tk:2\n3 4 capend:1\nfinal 4";

TEST_F(BacktrackingMatcherTest, TokensStepOverConceptsOnceTheFirstIsFound) {
  domfix::DocBuilder doc("a b");
  doc.token_id(0, 1).token_id(1, 2);
  doc.concept("X", 1, 1, 3);  // a <X b >
  // Token b sits inside X, and the path steps over "<X" to reach b, so the capture ends at X's end
  // marker.
  EXPECT_EQ(match(doc, kAB, "0 1 tk:1\n1 2 tk:2\nfinal 2"), "[60000001@a 70000001@> ]");

  domfix::DocBuilder inside("a b");
  inside.token_id(0, 1).token_id(1, 2);
  qor::Concept* x = inside.concept("X", 0, 0, 3);  // <X a > b
  // Started at X itself: anchored finds nothing, while unanchored yields a path whose capture
  // begins at "<X".
  EXPECT_EQ(match_location(inside, kAB, x, true), "");
  EXPECT_EQ(match_location(inside, kAB, x, false), "[60000001@<X 70000001@> ]");
}

TEST_F(BacktrackingMatcherTest, ConceptTests) {
  // kY captures a single concept with id 4; kZY needs token id 9 first, then concept 4.
  constexpr char kY[] = "0 1 cap:1\n1 2 cn:4\n2 3 capend:1\nfinal 3";
  constexpr char kZY[] = "0 1 cap:1\n1 2 tk:9\n2 3 cn:4\n3 4 capend:1\nfinal 4";
  {
    domfix::DocBuilder doc("a b");
    doc.concept("Y", 1, 1, 4);
    EXPECT_EQ(match_location(doc, kY, doc.token(0), true), "");  // a token first
  }
  {
    domfix::DocBuilder doc("a");
    doc.concept("X", 0, 0, 3);
    doc.concept("Y", 0, 0, 4);  // <X <Y a >
    EXPECT_EQ(match(doc, kY, "0 1 cn:4\nfinal 1"), "[60000001@<Y 70000001@> ]");
  }
  {
    domfix::DocBuilder doc("z a");
    doc.token_id(0, 9);
    doc.concept("X", 1, 1, 3);
    doc.concept("Y", 1, 1, 4);  // z <X <Y a >: after a token, stacked concepts are tried
    EXPECT_EQ(match(doc, kZY, "0 1 tk:9\nfinal 1"), "[60000001@z 70000001@> ]");
  }
  {
    domfix::DocBuilder doc("z a");
    doc.token_id(0, 9);
    doc.concept("Y", 1, 1, 4)->state.set(qor::Concept::deleted);
    EXPECT_EQ(match(doc, kZY, "0 1 tk:9\nfinal 1"), "");  // deleted concepts don't count
  }
}

// Attribute tests on concept 3 over the whole sentence.
TEST_F(BacktrackingMatcherTest, AttributeTests) {
  struct Case {
    char const* text;
    char const* test;
    bool passes;
  } const cases[] = {
      {"the berlin office", R"(@_contains="Berlin")", true},
      {"the berlin office", R"(@_contains="paris")", false},
      {"Berlin office", "@_match=/Berl.*/", true},
      {"the Berlin office", "@_match=/Berl.*/", false},
      {"our C++ team", R"(@_contains="C++")", true},
      {"our CC team", R"(@_contains="C++")", false},
      {"our C team", "@_contains=/C+/", true},
      {"the berlin office", "@_match=/(/", false},
  };
  for (Case const& c : cases) {
    domfix::DocBuilder doc(c.text);
    // Concept 3 spans every token, so each attribute test sees the whole text.
    doc.concept("X", 0, doc.token_count() - 1, 3);
    std::string const net = "0 1 cap:1\n1 2 cn:3\n2 3 att:" + std::string(c.test) +
                            "\n3 4 capend:1\nfinal 4";
    // An empty pre-filter is passed; whether any path was rendered is the result.
    EXPECT_EQ(!match(doc, net, "").empty(), c.passes) << c.text << " " << c.test;
  }
}

// Two patterns of the same text and different case in one matcher: each
// keeps its own case.
TEST_F(BacktrackingMatcherTest, ContainsAndMatchKeepTheirCaseInOneMatcher) {
  domfix::DocBuilder doc("the berlin office");
  doc.concept("X", 0, 2, 3);
  std::string const net =
      "0 1 cap:1\n1 2 cn:3\n2 3 att:@_contains=\"Berl\"\n3 4 capend:1\nfinal 4\n"
      "0 5 cap:2\n5 6 cn:3\n6 7 att:@_match=/.*Berl.*/\n7 8 capend:2\nfinal 8";
  EXPECT_EQ(match(doc, net, ""), "[60000001@<X 70000001@> ]");
}

TEST_F(BacktrackingMatcherTest, PropertiesAndReadingFeatures) {
  constexpr char kNet[] = "0 1 cap:1\n1 2 tk:1\n2 3 prop:nf\n3 4 capend:1\nfinal 4";
  domfix::DocBuilder doc("a b c");
  doc.token_id(0, 1).token_id(1, 1).token_id(2, 1);
  doc.property(0, "nf").reading(1, "b+Nn+nf").reading(2, "c+Nn+other");
  // a has nf as a property and b has it among a reading's features, while c has only "other", so
  // only the paths starting at a and b survive.
  EXPECT_EQ(match(doc, kNet, ""), "[60000001@a 70000001@b ][60000001@b 70000001@c ]");
}

TEST_F(BacktrackingMatcherTest, UnknownKindsAreReportedAndSkipped) {
  domfix::DocBuilder doc("a");
  doc.token_id(0, 1);
  zentak_test::LogCapture const log;
  std::string const found = match_location(
      doc, "0 1 0xb0000000\n0 2 tk:1\n2 3 capend:1\n1 3 tk:1\nfinal 3", doc.token(0), true);
  // The 0xb0000000 label is not a known kind, so it is logged and its branch dropped; the tk:1
  // branch still ends at capend.
  EXPECT_EQ(log.texts(qor::wlog::kWarning), std::vector<std::string>{"invalid id_type: b0000000"});
  // The network has no cap label, so the path holds only the capend entry.
  EXPECT_EQ(found, "[70000001@> ]");
}

TEST_F(BacktrackingMatcherTest, ShortMatchStopsAtTheFirstGapThatGivesAPath) {
  domfix::DocBuilder doc("a b c d");
  doc.token_id(0, 1).token_id(1, 2).token_id(2, 3).token_id(3, 3);
  // With token ids 1, 2, 3, 3 the gap could end before c or before d; it ends before c, so tk:3
  // takes c and the capture ends at d.
  EXPECT_EQ(match_location(doc, "0 1 cap:1\n1 2 short\n2 3 tk:3\n3 4 capend:1\nfinal 4",
                           doc.token(0), true),
            "[60000001@a 70000001@d ]");
}

TEST_F(BacktrackingMatcherTest, PlainSymbolsAreRecorded) {
  domfix::DocBuilder doc("a");
  doc.token_id(0, 1);
  std::string const found =
      match(doc, "0 1 cap:1\n1 2 tk:1\n2 3 capend:1\n3 4 sym:@match=\"shortest\"\nfinal 4", "");
  // Symbol 5: "eps", "EPS", then the labels in order of first use.
  EXPECT_EQ(found, "[60000001@a 70000001@> 5@> ]");
}

TEST_F(BacktrackingMatcherTest, MatchesAccumulateUntilClear) {
  domfix::DocBuilder doc("a b");
  doc.token_id(0, 1).token_id(1, 2);
  auto matcher = files_.rule(kAB)->get_matcher();
  auto const& list = doc.sentence(0)->annotations;
  matcher->match(list.begin(), list.end());
  matcher->match(list.begin(), list.end());
  // Running twice over the same list stores two matches until clear() empties them.
  EXPECT_EQ(matcher->matches().size(), 2u);
  matcher->clear();
  EXPECT_TRUE(matcher->matches().empty());
  EXPECT_EQ(matcher->input_symbol(0), "eps");
  // input_symbol(0) is "eps", and an index past the table throws std::out_of_range.
  EXPECT_THROW(matcher->input_symbol(1000), std::out_of_range);
}

// Run by ctest with ZENTAK_MAX_RESULTS unset, 1 and 0. From "a" the rule
// matches "a" and "a b"; "x" before it matches nothing.
TEST(PathLimitTest, MatchStopsAtTheLimit) {
  zentak_test::RuleFiles files;
  domfix::RuleLayout layout;
  // After tk:1 the path may end at once (state 3) or take any one token first (state 5), so "a"
  // alone and "a b" both match.
  layout.network = "0 1 cap:1\n1 2 tk:1\n2 3 capend:1\n2 4 any\n4 5 capend:1\nfinal 3\nfinal 5";
  layout.tlb = std::vector<uint32_t>{domfix::kAnyToken};
  domfix::DocBuilder doc("x a b");
  doc.token_id(1, 1);
  auto matcher = files.rule(layout)->get_matcher();
  auto const& list = doc.sentence(0)->annotations;
  matcher->match(list.begin(), list.end());
  std::size_t expected = 2;
  if (qor::matcher::get_zentak_max_results() == 1) expected = 1;  // no second path
  if (qor::matcher::get_zentak_max_results() == 0) expected = 0;  // "x" was the only start
  EXPECT_EQ(matcher->matches().size(), expected);
}

}  // namespace
