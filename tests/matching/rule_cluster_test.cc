/*
 * Checks the namespace tables and how candidate collections hand out rules for a sentence. Three
 * LabelRules with encoded ids are shared by a plain collection and a priority group. A rule passes
 * when its id is among the sentence's encoded_ids. A plain working collection gives each passing
 * rule once and keeps the rest for later calls, while a priority group empties itself on its first
 * call.
 */
#include "matching/rule_cluster.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/annotation.h"
#include "support/label_rule.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using zentak_test::LabelRule;

std::vector<std::string> ids(qor::RuleCandidateCollectionBase const& list) {
  std::vector<std::string> out;
  // Rule ids come out in the collection's own order, so ElementsAre checks the order too.
  for (auto const* rule : list.rules()) out.push_back(rule->id());
  return out;
}

TEST(RuleClusterTest, ClusterIds) {
  struct Case {
    char const* name;
    int id;
  };
  // Known namespaces map to 1 through 6 and "unnamed" to 65535. Any other name gives 255,
  // including a capitalised known one or the empty string.
  for (Case const& c : std::vector<Case>{{"conjecture", 1},
                                         {"grammar", 2},
                                         {"entities", 3},
                                         {"instances", 4},
                                         {"anaphora", 5},
                                         {"unknown_things", 6},
                                         {"unnamed", 65535},
                                         {"Grammar", 255},
                                         {"", 255}}) {
    EXPECT_EQ(qor::get_cluster_id(c.name), c.id) << c.name;
  }
  // rule_cluster lists its namespaces with anaphora last, while all_namespace_except_conjecture is
  // alphabetical and adds "unnamed".
  EXPECT_THAT(qor::rule_cluster(), ElementsAre("conjecture", "grammar", "entities", "instances",
                                               "unknown_things", "anaphora"));
  EXPECT_THAT(
      qor::all_namespace_except_conjecture(),
      ElementsAre("anaphora", "entities", "grammar", "instances", "unknown_things", "unnamed"));
  // Whatever names are given, create_all_filters returns only "unnamed" here.
  EXPECT_THAT(qor::create_all_filters({"x"}), ElementsAre("unnamed"));
  EXPECT_THAT(qor::create_all_filters({}), ElementsAre("unnamed"));

  // The cluster id comes from the namespace "entities", not the name "geo". A new cluster starts
  // inactive and without rules.
  qor::RuleCollectionBase const cluster("entities", "geo", qor::kPriorityGroup);
  EXPECT_EQ(cluster.cluster_id, 3);
  EXPECT_FALSE(cluster.active);
  EXPECT_TRUE(cluster.rules.empty());
}

class CandidatesTest : public ::testing::Test {
 protected:
  CandidatesTest()
      : sentence_(0, 10),
        plain_("grammar", "grammar", qor::kPlainCollection),
        group_("grammar", "g1", qor::kPriorityGroup) {
    for (auto* cluster : {&plain_, &group_}) {
      // R1 and R3 share the label 0x10000001, which the sentence holds from the start. R2's
      // 0x20000002 is added only by some tests.
      cluster->rules = {std::make_shared<LabelRule>("R1", 0x10000001),
                        std::make_shared<LabelRule>("R2", 0x20000002),
                        std::make_shared<LabelRule>("R3", 0x10000001)};
    }
    sentence_.encoded_ids = {0x10000001};
  }

  qor::Sentence sentence_;
  qor::RuleCollectionBase plain_;
  qor::RuleCollectionBase group_;
};

TEST_F(CandidatesTest, APlainListHandsOutEachRuleOnceItPasses) {
  qor::RuleCandidateCollection working(plain_);
  // The returned collection takes R1 and R3 and they leave the working list, so a second call with
  // the same ids finds nothing.
  auto first = working.get_candidates(&sentence_);
  EXPECT_EQ(first.kind(), qor::kPlainCollection);
  EXPECT_THAT(ids(first), ElementsAre("R1", "R3"));
  EXPECT_THAT(ids(working), ElementsAre("R2"));
  EXPECT_THAT(ids(working.get_candidates(&sentence_)), IsEmpty());

  // Once R2's id appears, the rule left over from the first pass is handed out and the working
  // list becomes empty.
  sentence_.encoded_ids.insert(0x20000002);
  EXPECT_THAT(ids(working.get_candidates(&sentence_)), ElementsAre("R2"));
  EXPECT_THAT(ids(working), IsEmpty());
  // The rules stay the cluster's.
  EXPECT_EQ(plain_.rules.size(), 3u);
}

TEST_F(CandidatesTest, APriorityGroupRunsInTheFirstPassOnly) {
  // Unlike a plain list, the first call empties the working list, even of R2, which did not pass.
  // A later matching id therefore finds nothing.
  qor::PriorityGroupRuleCandidateCollection working(group_);
  auto first = working.get_candidates(&sentence_);
  EXPECT_EQ(first.kind(), qor::kPriorityGroup);
  EXPECT_THAT(ids(first), ElementsAre("R1", "R3"));
  EXPECT_THAT(ids(working), IsEmpty());
  sentence_.encoded_ids.insert(0x20000002);
  EXPECT_THAT(ids(working.get_candidates(&sentence_)), IsEmpty());
}

TEST_F(CandidatesTest, NewCollectionsAndRemoval) {
  // make_new_collection keeps the priority-group kind, and a base built with 7 comes back plain.
  EXPECT_EQ(qor::make_new_collection(qor::PriorityGroupRuleCandidateCollection()).kind(),
            qor::kPriorityGroup);
  EXPECT_EQ(qor::make_new_collection(qor::RuleCandidateCollectionBase(7)).kind(),
            qor::kPlainCollection);
  // A default base collection holds no rules and so hands out none.
  qor::RuleCandidateCollectionBase base;
  EXPECT_THAT(ids(base.get_candidates(&sentence_)), IsEmpty());

  qor::RuleCandidateCollection working(plain_);
  auto other = std::make_shared<qor::RuleCandidateCollection>(plain_);
  other->rules().erase(other->rules().begin());  // R2, R3
  auto const r3_again = std::make_shared<LabelRule>("R3", 0);
  // r3_again is a different object from the cluster's R3, and its shared pointer keeps it alive
  // through both removals.
  other->rules().push_back(r3_again.get());
  // Removing other leaves only R1, and removing it again changes nothing.
  working.remove(other);
  EXPECT_THAT(ids(working), ElementsAre("R1"));
  working.remove(other);  // nothing left to match but R1
  EXPECT_THAT(ids(working), ElementsAre("R1"));
}

}  // namespace
