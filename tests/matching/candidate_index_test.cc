#include "matching/candidate_index.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/annotation.h"
#include "matching/rule_cluster.h"
#include "matching/rule_facade.h"
#include "matching/rule_fixture.h"
#include "support/domfix/doc_builder.h"
#include "support/label_rule.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kAnyRule[] = "0 1 cap:1\n1 2 any\n2 3 capend:1\nfinal 3";
constexpr std::uint32_t kA = domfix::kToken | 1;
constexpr std::uint32_t kB = domfix::kToken | 2;
constexpr std::uint32_t kC = domfix::kToken | 3;
constexpr std::uint32_t kD = domfix::kConcept | 4;

// Pre-filters of every shape the compiler writes and some it does not: a
// chain, alternatives first or later, a loop, a final start, no path.
std::vector<std::string> const& pre_filters() {
  static std::vector<std::string> const shapes = {
      "0 1 tk:1\n1 2 tk:2\nfinal 2",
      "0 1 tk:1\n0 1 tk:2\n1 2 tk:3\nfinal 2",
      "0 1 tk:3\n1 2 tk:1\n1 2 cn:4\nfinal 2",
      "0 1 tk:1\n0 2 tk:2\n1 3 tk:3\n2 3 cn:4\nfinal 3",
      "0 1 tk:1\n1 0 tk:2\n1 2 tk:3\nfinal 2",
      "0 1 tk:1\nfinal 0",
      "0 1 tk:1\n1 2 tk:2",
      "0 1 tk:2\n1 2 tk:2\n2 3 tk:1\nfinal 3",
  };
  return shapes;
}

TEST(CandidateIndexTest, RequirementsOfPreFilters) {
  zentak_test::RuleFiles files;
  auto requirement = [&files](std::string const& bitset) {
    auto const rule = files.rule(kAnyRule, bitset);
    return static_cast<qor::RuleBaseFacade const&>(*rule).requirement();
  };
  auto const chain = requirement(pre_filters()[0]);
  EXPECT_TRUE(chain.all);
  EXPECT_THAT(chain.labels, ElementsAre(kA, kB));
  // The alternatives are not needed, what follows them is.
  auto const later = requirement(pre_filters()[1]);
  EXPECT_TRUE(later.all);
  EXPECT_THAT(later.labels, ElementsAre(kC));
  // Two paths share no label: one of the start labels will do.
  auto const apart = requirement(pre_filters()[3]);
  EXPECT_FALSE(apart.all);
  EXPECT_THAT(apart.labels, ElementsAre(kA, kB));
  EXPECT_TRUE(requirement(pre_filters()[5]).always);
  // No final state: every label is needed, and no sentence passes anyway.
  EXPECT_FALSE(requirement(pre_filters()[6]).always);
  EXPECT_THAT(requirement(pre_filters()[6]).labels, ElementsAre(kA, kB));
  EXPECT_TRUE(requirement("").always);
}

// Over every set of the four labels, a cluster with the index hands out in
// each pass exactly the rules that one without it hands out, while the
// sentence's ids grow from pass to pass; also with a rule that is not a
// domain file's, whose test may read more than the ids.
TEST(CandidateIndexTest, WorkingListsHandOutWhatThePreFiltersPass) {
  zentak_test::RuleFiles files;
  std::vector<std::shared_ptr<qor::RuleInterface>> rules;
  for (std::string const& bitset : pre_filters()) rules.push_back(files.rule(kAnyRule, bitset));
  // Enough rules for an index, each rule in several places.
  while (rules.size() < 32) rules.push_back(rules[rules.size() % pre_filters().size()]);
  std::uint32_t const labels[] = {kA, kB, kC, kD};
  for (bool const foreign : {false, true}) {
    qor::RuleCollectionBase indexed("grammar", "grammar", qor::kPlainCollection);
    qor::RuleCollectionBase plain("grammar", "grammar", qor::kPlainCollection);
    indexed.rules = rules;
    if (foreign) indexed.rules.push_back(std::make_shared<zentak_test::LabelRule>("own", kC));
    plain.rules = indexed.rules;
    qor::index_candidates(indexed);
    ASSERT_NE(indexed.index, nullptr);
    int handed_out = 0;
    for (unsigned first = 0; first < 16; ++first) {
      for (unsigned added = 0; added < 16; ++added) {
        qor::Sentence sentence(0, 0);
        for (int bit = 0; bit < 4; ++bit) {
          if (first & (1u << bit)) sentence.encoded_ids.insert(labels[bit]);
        }
        qor::RuleCandidateCollection with_index(indexed);
        qor::RuleCandidateCollection without(plain);
        for (int pass = 0; pass < 3; ++pass) {
          auto const got = with_index.get_candidates(&sentence).rules();
          auto const expected = without.get_candidates(&sentence).rules();
          ASSERT_EQ(got, expected) << first << " then " << added << ", pass " << pass;
          handed_out += static_cast<int>(got.size());
          for (int bit = 0; bit < 4; ++bit) {
            if (added & (1u << bit)) sentence.encoded_ids.insert(labels[bit]);
          }
        }
        EXPECT_EQ(with_index.rules(), without.rules());
      }
    }
    EXPECT_GT(handed_out, 0);
  }
}

TEST(CandidateIndexTest, ListChangedFromOutsideAsksEveryRule) {
  zentak_test::RuleFiles files;
  qor::RuleCollectionBase cluster("grammar", "grammar", qor::kPlainCollection);
  cluster.rules.assign(40, files.rule(kAnyRule, pre_filters()[0]));
  qor::index_candidates(cluster);
  qor::Sentence sentence(0, 0);
  sentence.encoded_ids = {kA};
  qor::RuleCandidateCollection working(cluster);
  EXPECT_THAT(working.get_candidates(&sentence).rules(), IsEmpty());
  working.rules().pop_back();
  sentence.encoded_ids.insert(kB);
  EXPECT_EQ(working.get_candidates(&sentence).rules().size(), 39u);
  EXPECT_THAT(working.rules(), IsEmpty());
}

}  // namespace
