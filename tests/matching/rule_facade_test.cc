/*
 * Tests rule objects that qor::make_rule builds from one-rule domain files written through
 * RuleFiles. The rule's pre-filter check is tested, with is_candidate and is_candidate_with
 * required to agree. The tests also cover attribute lookup, the errors raised for missing rows,
 * sharing one rule across threads, and the "tlb" list that limits where a matcher starts. Each
 * pre-filter network is given as text lines of arcs from one state to another with a label, plus
 * "final" lines that mark final states.
 */
#include "matching/rule_facade.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fst/vector-fst.h>
#include <gtest/gtest.h>

#include "afst/fsm_store.h"
#include "foundation/exception.h"
#include "matching/rule_fixture.h"
#include "matching/sentence_ids.h"
#include "support/domfix/doc_builder.h"

namespace {

// The rule body used throughout; the tests below treat it as a rule that matches any one token, so
// only the pre-filter or the "tlb" list decides the outcome.
constexpr char kAnyRule[] = "0 1 cap:1\n1 2 any\n2 3 capend:1\nfinal 3";

class RuleFacadeTest : public ::testing::Test {
 protected:
  // Whether the rule with pre-filter `bitset` passes a sentence with `ids`;
  // the rule clusters' form of the test must agree.
  bool passes(std::string const& bitset, std::set<uint32_t> const& ids) {
    // The one sentence is reused by every call, so each check overwrites the ids left by the
    // previous one.
    sentence_.encoded_ids = ids;
    // Each call writes a fresh domain file through RuleFiles, so no two checks share a rule.
    auto const rule = files_.rule(kAnyRule, bitset);
    bool const answer = rule->is_candidate(&sentence_);
    // EXPECT rather than ASSERT, so a disagreement is reported and the first form's answer is
    // still returned.
    EXPECT_EQ(rule->is_candidate_with(&sentence_, qor::SentenceIds(ids)), answer);
    return answer;
  }

  zentak_test::RuleFiles files_;
  qor::Sentence sentence_{0, 0};
};

TEST_F(RuleFacadeTest, PreFilterLooksForAPathOfPresentLabels) {
  uint32_t const a = domfix::kToken | 1;
  uint32_t const b = domfix::kToken | 2;
  // With no pre-filter network text the rule passes any sentence, even one without ids.
  EXPECT_TRUE(passes("", {}));
  EXPECT_TRUE(passes("", {a}));
  std::string const ab = "0 1 tk:1\n1 2 tk:2\nfinal 2";
  // The only path, 0 to 1 on tk:1 then 1 to 2 on tk:2, needs both ids; their order in the set and
  // the extra concept id make no difference.
  EXPECT_TRUE(passes(ab, {a, b}));
  EXPECT_TRUE(passes(ab, {b, a, domfix::kConcept | 1}));
  // Dropping either id breaks the single path, so the rule fails.
  EXPECT_FALSE(passes(ab, {a}));
  EXPECT_FALSE(passes(ab, {b}));
  EXPECT_FALSE(passes(ab, {}));
  // A cycle of present labels ends without an answer from it.
  EXPECT_FALSE(passes("0 1 tk:1\n1 0 tk:1\n1 2 tk:2\nfinal 2", {a}));
  // Once tk:2 is present, the path 0, 1, 2 reaches the final state, whatever the cycle does.
  EXPECT_TRUE(passes("0 1 tk:1\n1 0 tk:1\n1 2 tk:2\nfinal 2", {a, b}));
}

// Twenty states of two present labels each hold 2^20 paths; the second
// start arc leads straight to a final state. Each state is explored once,
// so the step limit does not hide it.
TEST_F(RuleFacadeTest, PreFilterExploresEachStateOnce) {
  // States 1 to 20 each have arcs on tk:1 and tk:2 to the next state, which gives 2^20 label paths
  // from state 1 to state 21.
  std::string net = "0 1 tk:1\n";
  for (int s = 1; s <= 20; ++s) {
    net += std::to_string(s) + " " + std::to_string(s + 1) + " tk:1\n";
    net += std::to_string(s) + " " + std::to_string(s + 1) + " tk:2\n";
  }
  // tk:99 is never present, so every path through the chain dies at state 21; only the start arc 0
  // to 23 on tk:2 reaches a final state.
  net += "21 22 tk:99\nfinal 22\n0 23 tk:2\nfinal 23";
  EXPECT_TRUE(passes(net, {domfix::kToken | 1, domfix::kToken | 2}));
  // Without tk:2 the arc 0 to 23 is missing, and the chain alone cannot pass.
  EXPECT_FALSE(passes(net, {domfix::kToken | 1}));
}

TEST_F(RuleFacadeTest, PreFilterWithoutStartStatePassesNothing) {
  domfix::RuleLayout layout;
  layout.network = kAnyRule;
  auto db = files_.write(layout);
  // A default-constructed vector FST has no states, and so no start state.
  fst::StdVectorFst empty;
  fst::SymbolTable symbols;
  symbols.AddSymbol("eps");
  empty.SetInputSymbols(&symbols);
  empty.SetOutputSymbols(&symbols);
  // Replaces the pre-filter row that files_.write stored with the empty FST and attribute text
  // "{}".
  qor::afst::serialization::store_fsm(empty, db, layout.bitset_key(), "{}");
  auto rule = qor::make_rule(db, layout.rule_key(), layout.attributes());
  EXPECT_FALSE(rule->is_candidate(&sentence_));
}

TEST_F(RuleFacadeTest, AttributesAndName) {
  domfix::RuleLayout layout;
  layout.network = kAnyRule;
  auto db = files_.write(layout);
  // The key "a" appears twice; the expectations below show that the first value wins.
  auto rule = qor::make_rule(db, layout.rule_key(), "a=1;a=2;rt=2");
  EXPECT_EQ(rule->id(), layout.rule_key());
  EXPECT_EQ(rule->attribute("a"), "1");
  EXPECT_EQ(rule->attribute("rt"), "2");
  EXPECT_EQ(rule->attribute("missing"), "");
  // A pre-filter FST exists even though this layout sets no pre-filter text.
  EXPECT_NE(rule->bitset_fsm(), nullptr);
}

TEST_F(RuleFacadeTest, MissingRowsAreCorruptDomainFiles) {
  domfix::RuleLayout layout;
  layout.network = kAnyRule;
  // Each key gets a fresh file, because the deletion below alters the one it opens.
  for (std::string const& key : {layout.bitset_key(), layout.rule_key()}) {
    auto db = files_.write(layout);
    ASSERT_TRUE(qor::afst::serialization::delete_binary_data(db.get(), key));
    try {
      qor::make_rule(db, layout.rule_key(), layout.attributes());
      // Reached only if make_rule did not throw; the key shows which row went unreported.
      ADD_FAILURE() << key;
    } catch (qor::Exception const& e) {
      EXPECT_EQ(std::string(e.what()), "Corrupt Domain file, missing network \"" + key + "\"");
    }
  }
  // A key that is not the layout's rule key raises std::out_of_range, not the corrupt-file
  // exception.
  EXPECT_THROW(qor::make_rule(files_.write(layout), "rul", ""), std::out_of_range);
}

// Threads share a rule; each keeps its own pre-filter state.
TEST(RuleFacadeThreadsTest, PreFilterFromManyThreads) {
  zentak_test::RuleFiles files;
  // A chain of states 1 to 9 with arcs on tk:1 and tk:2, closed by 9 to 10 on tk:3: "with" passes
  // through the tk:1 arcs, and "without" lacks tk:3.
  std::string net = "0 1 tk:1\n";
  for (int s = 1; s <= 8; ++s) {
    net += std::to_string(s) + " " + std::to_string(s + 1) + " tk:1\n";
    net += std::to_string(s) + " " + std::to_string(s + 1) + " tk:2\n";
  }
  net += "9 10 tk:3\nfinal 10";
  auto rule = files.rule(kAnyRule, net);
  qor::Sentence with(0, 0);
  qor::Sentence without(0, 0);
  with.encoded_ids = {domfix::kToken | 1, domfix::kToken | 3};
  without.encoded_ids = {domfix::kToken | 1, domfix::kToken | 2};
  // One counter per thread, so no two threads write the same element.
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Everything is captured by reference except t, which is copied so that each thread keeps its
    // own index.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        // A rejection of "with", or an acceptance of "without" on the next line, counts as one
        // wrong answer.
        wrong[t] += rule->is_candidate(&with) ? 0 : 1;
        wrong[t] += rule->is_candidate(&without) ? 1 : 0;
      }
    });
  }
  // All threads are joined before their counters are read.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// The start positions `match` tries, as the tokens of the paths of a rule
// that matches any one token, under the "tlb" text of its pre-filter row.
class TopLevelIdsTest : public ::testing::Test {
 protected:
  std::string starts(std::string const& bitset_attributes) {
    domfix::RuleLayout layout;
    layout.network = kAnyRule;
    auto db = files_.write(layout);
    // Sets the ATTRIBUTES column of the pre-filter row, the one whose URI is the bitset key,
    // before make_rule builds the rule.
    qor::afst::serialization::sql_exec(db.get(), "UPDATE FILES SET ATTRIBUTES='" +
                                                     bitset_attributes + "' WHERE URI='" +
                                                     layout.bitset_key() + "'");
    auto rule = qor::make_rule(db, layout.rule_key(), layout.attributes());
    domfix::DocBuilder doc("a b c");
    // Token "b" gets token id 5 and token "c" gets id 6, so the listed ids pick single start
    // positions.
    doc.token_id(1, 5).token_id(2, 6);
    doc.concept("X", 0, 0, 5);
    auto matcher = rule->get_matcher();
    auto const& list = doc.sentence(0)->annotations;
    // Matches over the annotation list of sentence 0; each found path begins at the position where
    // the match started.
    matcher->match(list.begin(), list.end());
    std::string out;
    for (auto const& path : matcher->matches()) {
      auto const* token = std::get<0>(path.at(0));
      // A path that starts on a concept is shown as "concept" rather than a literal.
      out += token->type == qor::Annotation::kToken
                 ? static_cast<qor::Token const*>(token)->literal
                 : "concept";
    }
    return out;
  }

  zentak_test::RuleFiles files_;
};

TEST_F(TopLevelIdsTest, OnlyTheListedLabelsBeginAMatch) {
  struct Case {
    char const* attributes;
    char const* starts;
  } const cases[] = {
      {R"({"tlb":[268435461]})", "b"},             // token id 5
      {R"({"tlb":[268435461,536870917]})", "b"},   // and concept id 5: no token to follow
      {R"({"tlb":[268435462.0,true]})", "c"},      // numbers of any form
      {R"({"tlb":[2415919104]})", "abc"},          // any token: every position
      {R"({"tlb":[4563402757]})", "abc"},          // token id 5 plus 2^32: unreadable
      {R"({"tlb":[-1]})", "abc"},
      {R"({"tlb":[1e100]})", "abc"},
      {R"({"tlb":[]})", "abc"},
      {R"({"tlb":null})", "abc"},
      {R"({"tlb":"x"})", "abc"},
      {R"({"tlb":["x"]})", "abc"},
      {R"({"tlb":[5)", "abc"},
      {"", "abc"},
  };
  // Every attribute text that yields no usable list (an empty array, null, a string, non-numbers,
  // broken JSON or no text at all) leaves all three positions as starts.
  for (Case const& c : cases) EXPECT_EQ(starts(c.attributes), c.starts) << c.attributes;
}

}  // namespace
