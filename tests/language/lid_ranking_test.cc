#include "language/lid_ranking.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using qor::lid::Condition;
using qor::lid::LanguageTallies;
using qor::lid::ProbabilityResult;

struct Tally {
  char const* code;
  int32_t score;
  int32_t count;
};

LanguageTallies tallies(std::vector<Tally> const& list) {
  LanguageTallies result;
  for (Tally const& t : list) result[t.code] = {t.score, 0, t.count};
  return result;
}

struct RankingCase {
  char const* name;
  std::vector<Tally> tallies;  // probability = score x count / total
  double total;
  Condition condition;
  ProbabilityResult expected;
};

TEST(LidRankingTest, ConditionsDecideOnTheBestTwo) {
  auto const strict = qor::lid::default_condition;
  auto const small = qor::lid::small_buffer_condition;
  RankingCase const cases[] = {
      {"no tally", {}, 4, strict, {"", 0}},
      {"one candidate, whatever its score", {{"EN", 0, 1}}, 4, strict, {"EN", 1.0}},
      // Probabilities 10 and 7: a margin of exactly 0.3 decides.
      {"10 vs 7 strict", {{"DE", 28, 1}, {"EN", 10, 4}}, 4, strict, {"EN", 0.3}},
      {"10 vs 7 small", {{"DE", 28, 1}, {"EN", 10, 4}}, 4, small, {"EN", 0.3}},
      // Probabilities 10 and 8: a margin of 0.2.
      {"10 vs 8 strict", {{"DE", 32, 1}, {"EN", 10, 4}}, 4, strict, {"", 0}},
      // Three votes: undecided, reporting the margin.
      {"10 vs 8 small, 3 votes", {{"DE", 24, 1}, {"EN", 10, 3}}, 3, small, {"", 0.2}},
      // With 4 votes against 1 the counts decide: (4/4 - 1/4) / 4.
      {"10 vs 8 small, 4 votes", {{"DE", 32, 1}, {"EN", 10, 4}}, 4, small, {"EN", 0.1875}},
      // Equal counts give d = 0: undecided.
      {"10 vs 8 small, equal votes", {{"DE", 8, 4}, {"EN", 10, 4}}, 4, small, {"", 0}},
      // A clear margin from too few votes: the counts name the second code
      // with the negative d.
      {"counts favour the second", {{"DE", 10, 2}, {"EN", 100, 1}}, 1, small, {"DE", -1}},
      {"best probability 0 strict", {{"DE", 0, 1}, {"EN", 0, 2}}, 4, strict, {"", 0}},
      {"best probability 0 small", {{"DE", 0, 1}, {"EN", 0, 2}}, 4, small, {"", 0}},
  };
  for (RankingCase const& c : cases) {
    ProbabilityResult const result =
        qor::lid::get_probability(tallies(c.tallies), c.total, c.condition);
    EXPECT_EQ(result.language, c.expected.language) << c.name;
    EXPECT_DOUBLE_EQ(result.probability, c.expected.probability) << c.name;
  }
}

TEST(LidRankingTest, EqualProbabilitiesKeepCodeOrder) {
  // DE (12 from 6 votes) and EN (12 from 4 votes) tie; DE stays first, so
  // the counts give d = (6 - 4) / 1 for DE rather than -2.
  ProbabilityResult const result = qor::lid::get_probability(
      tallies({{"EN", 3, 4}, {"DE", 2, 6}, {"AR", 1, 1}}), 1, qor::lid::small_buffer_condition);
  EXPECT_EQ(result.language, "DE");
  EXPECT_DOUBLE_EQ(result.probability, 2);
}

TEST(LidRankingTest, PrintsLanguageAndProbability) {
  std::ostringstream out;
  out << ProbabilityResult{"EN", 0.25};
  EXPECT_EQ(out.str(), "EN,0.25");
}

}  // namespace
