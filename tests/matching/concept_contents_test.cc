// Concepts with an inner pattern (concept begin ... concept end) and
// negations in the backtracking matcher.

#include <string>

#include <gtest/gtest.h>

#include "matching/rule_fixture.h"
#include "support/domfix/doc_builder.h"

namespace {

using zentak_test::paths;

class ConceptContentsTest : public ::testing::Test {
 protected:
  // The paths of `network` run with `match` over sentence 0 of `doc`, up to
  // `end` (null: the whole sentence).
  std::string match(domfix::DocBuilder& doc, std::string const& network,
                    qor::Annotation* end = nullptr) {
    auto matcher = files_.rule(network)->get_matcher();
    matcher->match(doc.sentence(0)->annotations.begin(), qor::RawPtrIterator(end));
    return paths(*matcher);
  }

  std::string match_location(std::string const& network, qor::Annotation* at) {
    auto matcher = files_.rule(network)->get_matcher();
    matcher->match_location(qor::RawPtrIterator(at), qor::RawPtrIterator(nullptr), true);
    return paths(*matcher);
  }

  zentak_test::RuleFiles files_;
};

// X (id 3) holding token id 1 and nothing else.
constexpr char kJustA[] = "0 1 cap:1\n1 2 cb:3\n2 3 tk:1\n3 4 ce:3\n4 5 capend:1\nfinal 5";

TEST_F(ConceptContentsTest, InnerPatternMustReachTheConceptsEnd) {
  domfix::DocBuilder one("a b");
  one.token_id(0, 1).token_id(1, 2);
  one.concept("X", 0, 0, 3);  // <X a > b
  EXPECT_EQ(match(one, kJustA), "[60000001@<X 70000001@> ]");

  domfix::DocBuilder two("a b");
  two.token_id(0, 1).token_id(1, 2);
  two.concept("X", 0, 1, 3);  // <X a b >
  EXPECT_EQ(match(two, kJustA), "");

  // The range ends at X's end marker: X's end lies beyond it.
  domfix::DocBuilder cut("a b");
  cut.token_id(0, 1).token_id(1, 2);
  cut.concept("X", 0, 0, 3);
  EXPECT_EQ(match(cut, kJustA, cut.token(0)->next), "");
}

TEST_F(ConceptContentsTest, InnerCapturesStandAtTheMarkersPlace) {
  domfix::DocBuilder doc("a b");
  doc.token_id(0, 1).token_id(1, 2);
  doc.concept("X", 0, 0, 3);
  std::string const net =
      "0 1 cap:1\n1 2 cb:3\n2 3 cap:2\n3 4 tk:1\n4 5 capend:2\n5 6 ce:3\n"
      "6 7 tk:2\n7 8 capend:1\nfinal 8";
  EXPECT_EQ(match(doc, net), "[60000001@<X 60000002@<X 70000002@> 70000001@> ]");
}

// U, V and X over token a: the inner pattern of X starts at U, so a
// concept test for U's id can match inside X.
TEST_F(ConceptContentsTest, InnerPatternStartsAtTheFirstConceptOfTheSameSpan) {
  domfix::DocBuilder doc("a b");
  doc.token_id(0, 1);
  doc.concept("U", 0, 0, 5);
  doc.concept("V", 0, 0, 6);
  doc.concept("X", 0, 0, 3);  // <U <V <X a >
  EXPECT_EQ(match(doc, "0 1 cap:1\n1 2 cb:3\n2 3 cn:5\n3 4 ce:3\n4 5 capend:1\nfinal 5"),
            "[60000001@<X 70000001@> ]");
}

// X over a b c (d after it). Two inner patterns reach X's end: one capturing b c and
// resuming at a state that ends the rule with capture end 3, one capturing
// X a b c and resuming at a state that ends it with capture end 1. The
// wider one is resumed, at its own state, whichever was found first.
TEST_F(ConceptContentsTest, TheWidestInnerMatchIsResumedFromItsOwnState) {
  std::string const narrow =
      "2 10 any\n10 11 cap:2\n11 12 tk:2\n12 13 tk:3\n13 14 capend:2\n14 15 ce:3\n"
      "15 16 capend:3\n";
  std::string const wide =
      "2 3 cap:2\n3 4 tk:1\n4 5 tk:2\n5 6 tk:3\n6 7 capend:2\n7 8 ce:3\n8 9 capend:1\n";
  std::string const head = "0 1 cap:1\n1 2 cb:3\n";
  std::string const finals = "final 9\nfinal 16";
  for (std::string const& net : {head + narrow + wide + finals, head + wide + narrow + finals}) {
    domfix::DocBuilder doc("a b c d");
    doc.token_id(0, 1).token_id(1, 2).token_id(2, 3);
    doc.concept("X", 0, 2, 3);
    EXPECT_EQ(match(doc, net), "[60000001@<X 60000002@<X 70000002@> 70000001@> ]") << net;
  }
}

// Token x (id 7) may not begin here; then token y (id 8).
constexpr char kNotXThenY[] =
    "0 1 cap:1\n1 2 neg\n2 3 negstart\n3 4 tk:7\n4 5 negend\n2 6 negcont\n6 7 tk:8\n"
    "7 8 capend:1\nfinal 8";

TEST_F(ConceptContentsTest, NegationConsumesNothing) {
  domfix::DocBuilder doc("x y");
  doc.token_id(0, 7).token_id(1, 8);
  EXPECT_EQ(match_location(kNotXThenY, doc.token(0)), "");
  EXPECT_EQ(match_location(kNotXThenY, doc.token(1)), "[60000001@y 70000001@> ]");
}

// "a not followed by x", over a range that ends right after its second
// token: x there, even as the range's last annotation, refuses the match.
TEST_F(ConceptContentsTest, NegatedPatternEndingAtTheRangesEndStillMatches) {
  std::string const net =
      "0 1 cap:1\n1 2 tk:1\n2 3 neg\n3 4 negstart\n4 5 tk:7\n5 6 negend\n3 7 negcont\n"
      "7 8 capend:1\nfinal 8";
  domfix::DocBuilder ax("a x");
  ax.token_id(0, 1).token_id(1, 7);
  EXPECT_EQ(match(ax, net, ax.token(1)->next), "");
  domfix::DocBuilder ay("a y");
  ay.token_id(0, 1).token_id(1, 8);
  EXPECT_EQ(match(ay, net, ay.token(1)->next), "[60000001@a 70000001@y ]");
}

}  // namespace
