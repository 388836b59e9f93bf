/*
 * Tests the candidate executor: rules compiled from network text are put into one candidate list
 * and run over sentence 0. The inserted concepts are then read back as name, offset range, first
 * parent and one attribute. The fixture maps capture numbers 1 to 4 to the names X, Y, Z and W.
 * Tokens a b c d begin at offsets 0, 2, 4 and 6, so "X[0,3)" covers a and b. The cases cover
 * overlapping paths of one rule, priority groups against plain lists, and the rule_info debug
 * option.
 */
#include "matching/execute_candidates.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/concept_collector.h"
#include "domain/domain_facade.h"
#include "matching/rule_fixture.h"
#include "support/domfix/doc_builder.h"

namespace {

// The concepts of sentence 0 but "Sentence", as "X[0,3)", with "<P" naming
// the first parent and "{k=v}" the attribute asked for.
std::string concepts(domfix::DocBuilder& doc, std::string const& attribute = "") {
  std::string out;
  for (qor::Annotation* a = doc.sentence(0)->annotations.head; a != nullptr; a = a->next) {
    if (a->type != qor::Annotation::kConcept) continue;
    auto* c = static_cast<qor::Concept*>(a);
    if (c->uri == "Sentence") continue;
    out += (out.empty() ? "" : " ") + c->uri + "[" + std::to_string(c->begin_offset) + "," +
           std::to_string(c->end_offset) + ")";
    if (c->parents && !c->parents->empty()) out += "<" + c->parents->front()->uri;
    if (!attribute.empty()) out += "{" + attribute + "=" + c->get_attribute(attribute) + "}";
  }
  return out;
}

class ExecuteCandidatesTest : public ::testing::Test {
 protected:
  ExecuteCandidatesTest() : domain_(std::make_shared<qor::DomainFacade>("test")) {
    // Capture numbers in the networks, such as cap:2, are looked up here; a number missing from
    // this table gives a concept with an empty name.
    domain_->concept_ids = {{1, "X"}, {2, "Y"}, {3, "Z"}, {4, "W"}};
  }

  // Runs the rules of `networks`, in order, as one candidate list of `kind`
  // over sentence 0 of `doc`; tokens a b c d carry the ids 1 2 3 4.
  void run(domfix::DocBuilder& doc, std::vector<std::string> const& networks,
           qor::RuleCollectionBaseId kind = qor::kPlainCollection) {
    std::vector<domfix::RuleLayout> layouts;
    for (std::string const& network : networks) {
      domfix::RuleLayout layout;
      layout.network = network;
      layouts.push_back(layout);
    }
    run(doc, layouts, kind);
  }

  void run(domfix::DocBuilder& doc, std::vector<domfix::RuleLayout> const& layouts,
           qor::RuleCollectionBaseId kind) {
    // Gives token i the id i+1, so tk:1 matches a and tk:3 matches c.
    for (std::size_t i = 0; i < doc.token_count(); ++i) {
      doc.token_id(i, static_cast<std::uint32_t>(i + 1));
    }
    qor::RuleCandidateCollectionBase candidates(kind);
    // The candidate list holds raw pointers, and this vector keeps the shared rules alive until
    // the executor has finished.
    std::vector<std::shared_ptr<qor::RuleInterface>> rules;
    for (auto const& layout : layouts) {
      rules.push_back(files_.rule(layout));
      candidates.rules().push_back(rules.back().get());
    }
    auto executor = qor::create_matcher(doc.blackboard(), domain_, *doc.blackboard().collector);
    (*executor)(candidates, doc.sentence(0)->annotations);
  }

  zentak_test::RuleFiles files_;
  std::shared_ptr<qor::DomainFacade> domain_;
};

TEST_F(ExecuteCandidatesTest, OverlappingPathsOfOneRule) {
  struct Case {
    char const* what;
    char const* network;
    char const* concepts;
  } const cases[] = {
      {"identical paths: the later",
       "0 1 cap:1\n1 2 tk:1\n2 3 capend:1\n3 4 sym:@n=\"1\"\n"
       "0 5 cap:1\n5 6 tk:1\n6 7 capend:1\n7 8 sym:@n=\"2\"\nfinal 4\nfinal 8",
       "X[0,1){n=2}"},
      {"longer path later: the longer",
       "0 1 cap:1\n1 2 tk:1\n2 3 capend:1\n"
       "0 4 cap:1\n4 5 tk:1\n5 6 tk:2\n6 7 capend:1\nfinal 3\nfinal 7",
       "X[0,3){n=}"},
      {"shortest, longer path first: the shorter",
       "0 4 cap:1\n4 5 tk:1\n5 6 tk:2\n6 7 capend:1\n7 8 sym:@match=\"shortest\"\n"
       "0 1 cap:1\n1 2 tk:1\n2 3 capend:1\n3 9 sym:@match=\"shortest\"\nfinal 8\nfinal 9",
       "X[0,1){n=}"},
      {"two captures against one at the same start: the two",
       "0 1 cap:1\n1 2 tk:1\n2 3 capend:1\n"
       "0 4 cap:1\n4 5 cap:2\n5 6 tk:1\n6 7 capend:2\n7 8 capend:1\nfinal 3\nfinal 8",
       "X[0,1){n=} Y[0,1)<X{n=}"},
      {"empty capture: no concept",
       "0 1 cap:1\n1 2 tk:1\n2 3 cap:2\n3 4 capend:2\n4 5 capend:1\nfinal 5", "X[0,1){n=}"},
      {"nested capture, then one after the outer",
       "0 1 cap:1\n1 2 cap:2\n2 3 tk:1\n3 4 capend:2\n4 5 tk:2\n5 6 capend:1\n"
       "6 7 cap:3\n7 8 tk:3\n8 9 capend:3\nfinal 9",
       "X[0,3){n=} Y[0,1)<X{n=} Z[4,5){n=}"},
      {"a capture the domain does not know: a concept without a name",
       "0 1 cap:7\n1 2 tk:1\n2 3 capend:7\nfinal 3", "[0,1){n=}"},
  };
  // Each case gets a fresh document, so concepts from one case cannot affect the next.
  for (Case const& c : cases) {
    domfix::DocBuilder doc("a b c d");
    run(doc, {c.network});
    EXPECT_EQ(concepts(doc, "n"), c.concepts) << c.what;
  }
}

TEST_F(ExecuteCandidatesTest, PathsStartingApartAreBothInserted) {
  domfix::DocBuilder doc("a b c d");
  run(doc, {"0 1 cap:1\n1 2 any\n2 3 capend:1\nfinal 3"});
  // "any" matches each token on its own, and the four matches start apart, so all four are
  // inserted.
  EXPECT_EQ(concepts(doc), "X[0,1) X[2,3) X[4,5) X[6,7)");
}

TEST_F(ExecuteCandidatesTest, APriorityGroupLocationGoesToItsFirstMatchingRule) {
  domfix::DocBuilder doc("a b c d");
  run(doc,
      {"0 1 cap:1\n1 2 tk:1\n2 3 tk:2\n3 4 capend:1\nfinal 4",             // X: a b
       "0 1 cap:2\n1 2 tk:1\n2 3 tk:2\n3 4 tk:3\n4 5 capend:2\nfinal 5",  // Y: a b c
       "0 1 cap:4\n1 2 tk:2\n2 3 capend:4\nfinal 3",                       // W: b
       "0 1 cap:3\n1 2 tk:3\n2 3 capend:3\nfinal 3"},                      // Z: c
      qor::kPriorityGroup);
  // Y loses a to X; b was taken with a; matching resumes at c.
  EXPECT_EQ(concepts(doc), "X[0,3) Z[4,5)");

  domfix::DocBuilder plain("a b c d");
  run(plain,
      {"0 1 cap:1\n1 2 tk:1\n2 3 tk:2\n3 4 capend:1\nfinal 4",
       "0 1 cap:4\n1 2 tk:2\n2 3 capend:4\nfinal 3"});
  // In a plain list each rule matches independently, so W over b overlaps X.
  EXPECT_EQ(concepts(plain), "X[0,3) W[2,3)");
}

TEST_F(ExecuteCandidatesTest, RuleInformationNamesTheRule) {
  domfix::RuleLayout bare;
  bare.file = "a.zek";
  bare.line = 1;
  bare.network = "0 1 cap:1\n1 2 tk:1\n2 3 capend:1\nfinal 3";
  domfix::RuleLayout with_attributes = bare;
  with_attributes.line = 2;
  with_attributes.network = "0 1 cap:2\n1 2 tk:2\n2 3 capend:2\n3 4 sym:@n=\"1\"\nfinal 4";

  // The rule_info debug option stores file:line of the matching rule in _rule; the rule's own @n
  // attribute is still set.
  domfix::DocBuilder doc("a b", R"({"dbg":"rule_info"})");
  run(doc, {bare, with_attributes}, qor::kPlainCollection);
  EXPECT_EQ(concepts(doc, "_rule"), "X[0,1){_rule=a.zek:1} Y[2,3){_rule=a.zek:2}");
  EXPECT_EQ(concepts(doc, "n"), "X[0,1){n=} Y[2,3){n=1}");

  domfix::DocBuilder quiet("a b");
  run(quiet, {bare}, qor::kPlainCollection);
  // Without the option no _rule attribute is written.
  EXPECT_EQ(concepts(quiet, "_rule"), "X[0,1){_rule=}");
}

}  // namespace
