// Ranking the tallies of language identification: every tally becomes a
// candidate with probability score x count / total, and a decision rule
// looks at the best two candidates to name a language or leave the text
// undecided.

#ifndef ZENTAK_LANGUAGE_LID_RANKING_H_
#define ZENTAK_LANGUAGE_LID_RANKING_H_

#include <string>
#include <utility>

#include "language/lid_result.h"

namespace qor {
namespace lid {

// A ranked tally: the code and its figures with `probability` filled in.
using Candidate = std::pair<std::string, LidLanguageData>;

// A decision rule: given the total, the best and the second candidate, it
// returns -1 (no decision) or the index (0 or 1) of the chosen candidate, and
// sets `probability`, which the caller initialises to 0.
using Condition = int (*)(double total, Candidate const& best, Candidate const& second,
                          double& probability);

// With margin = (best.p - second.p) / best.p: a best probability of 0 gives
// 0 with probability 0 (undecided); a margin of at least 0.3 gives 0 with the
// margin as probability; any other gives -1. Used for the early decision.
int default_condition(double total, Candidate const& best, Candidate const& second,
                      double& probability);

// For the end of a text, where few words may have been seen: a best
// probability of 0 gives 0 (undecided); otherwise the probability is the
// margin, and a margin of at least 0.3 with more than 2 votes for the best
// gives 0, a margin below 0.3 with at most 3 votes gives -1. In the other
// two cases the counts decide: d = (best.count / total - second.count /
// total) / total becomes the probability, and the rule gives 1 when d is
// negative, else 0 (undecided when d is exactly 0).
int small_buffer_condition(double total, Candidate const& best, Candidate const& second,
                           double& probability);

// Ranks a copy of `languages` by probability, highest first; equal
// probabilities keep the ascending code order. No tally gives an empty
// language with probability 0, one tally that code with probability 1.0.
// With two or more, `condition` decides: -1 gives an empty language with the
// condition's probability; index i gives the i-th code with it, unless the
// probability is 0 (then an empty language with probability 0).
ProbabilityResult get_probability(LanguageTallies const& languages, double total,
                                  Condition condition);

}  // namespace lid
}  // namespace qor

#endif  // ZENTAK_LANGUAGE_LID_RANKING_H_
