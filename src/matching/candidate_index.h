// Which rules of a cluster are worth asking their pre-filter for a sentence.
// A rule's pre-filter passes only along a path from its start state, so a
// sentence that holds none of the labels on the start state's arcs fails
// it; the index, made once when the domain loads, maps each such label to
// the rules it begins and answers for a whole sentence at once, where the
// working list would otherwise ask every rule in turn. It only ever rules
// out what the pre-filter would reject: the pre-filter still decides, with
// its step limit, for every rule the index lets through.
//
//   CandidateIndex const index(cluster.rules);
//   std::vector<std::uint64_t> marks;
//   index.mark(sentence->encoded_ids, marks);
//   if (CandidateIndex::marked(marks, i)) ...  // cluster.rules[i] may pass
//
// Read-only once made, so threads share it.

#ifndef ZENTAK_MATCHING_CANDIDATE_INDEX_H_
#define ZENTAK_MATCHING_CANDIDATE_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "matching/rule_interface.h"

namespace qor {

class CandidateIndex {
 public:
  // Over the rules in their order. A rule whose pre-filter has no start
  // test (its start state is final, or it is not a rule of a domain file)
  // is always let through.
  explicit CandidateIndex(std::vector<std::shared_ptr<RuleInterface>> const& rules);

  // Sets bit i of `marks` (one bit per rule, the vector resized and cleared
  // first) for each rule i that may pass on a sentence of ids `ids`.
  void mark(std::set<std::uint32_t> const& ids, std::vector<std::uint64_t>& marks) const;

  static bool marked(std::vector<std::uint64_t> const& marks, std::size_t rule) {
    return (marks[rule >> 6] >> (rule & 63) & 1) != 0;
  }

 private:
  std::vector<std::uint64_t> always_;
  // The start labels in ascending order; the rules that labels_[i] begins
  // are rules_[firsts_[i]] up to rules_[firsts_[i + 1]].
  std::vector<std::uint32_t> labels_;
  std::vector<std::uint32_t> firsts_;
  std::vector<std::uint32_t> rules_;
};

}  // namespace qor

#endif  // ZENTAK_MATCHING_CANDIDATE_INDEX_H_
