/*
 * Ranks the tallies and applies a decision rule to the top two candidates. get_probability fills
 * in each probability, stable-sorts them in descending order, and settles the zero-candidate and
 * one-candidate cases before it calls the rule. Both rules measure the margin against the same 0.3
 * threshold.
 */
#include "language/lid_ranking.h"

#include <algorithm>
#include <vector>

namespace qor {
namespace lid {

namespace {

// The double nearest 0.3, compared with a margin computed as one division so
// that probabilities 10 and 7 give exactly the threshold.
constexpr double kMarginThreshold = 0.3;

// Relative to the best: probabilities 8 and 6 give 0.25, below the threshold. Callers rule out a
// best probability of 0 first.
double margin(Candidate const& best, Candidate const& second) {
  return (best.second.probability - second.second.probability) / best.second.probability;
}

}  // namespace

int default_condition(double, Candidate const& best, Candidate const& second,
                      double& probability) {
  // Since the candidates are sorted, a best of 0 means that all are 0; probability stays 0, which
  // get_probability turns into an undecided result.
  if (best.second.probability == 0) return 0;
  double const m = margin(best, second);
  if (m >= kMarginThreshold) {
    probability = m;
    return 0;
  }
  return -1;
}

int small_buffer_condition(double total, Candidate const& best, Candidate const& second,
                           double& probability) {
  if (best.second.probability == 0) return 0;
  double const m = margin(best, second);
  probability = m;
  bool const clear = m >= kMarginThreshold;
  // A margin of 0.5 with only 2 votes, or a margin of 0.2 with 5 votes, falls through to the count
  // test below.
  if (clear && best.second.count > 2) return 0;
  if (!clear && best.second.count <= 3) return -1;
  // For example, a total of 10 with counts 2 and 4 gives (0.2 - 0.4) / 10 = -0.02, so the second
  // candidate is chosen.
  double const d = (best.second.count / total - second.second.count / total) / total;
  probability = d;
  return d < 0 ? 1 : 0;
}

ProbabilityResult get_probability(LanguageTallies const& languages, double total,
                                  Condition condition) {
  std::vector<Candidate> candidates(languages.begin(), languages.end());
  for (Candidate& candidate : candidates) {
    LidLanguageData& data = candidate.second;
    // Score 40, count 4, total 10 gives 16.
    data.probability = static_cast<double>(data.score) * data.count / total;
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](Candidate const& a, Candidate const& b) {
                     return a.second.probability > b.second.probability;
                   });
  if (candidates.empty()) return {};
  if (candidates.size() == 1) return {candidates.front().first, 1.0};
  double probability = 0;
  int const chosen = condition(total, candidates[0], candidates[1], probability);
  if (chosen == -1) return {std::string(), probability};
  // A probability of 0 counts as no decision, even with a valid index.
  if (probability != 0 && chosen >= 0 && static_cast<std::size_t>(chosen) < candidates.size()) {
    return {candidates[chosen].first, probability};
  }
  return {};
}

}  // namespace lid
}  // namespace qor
