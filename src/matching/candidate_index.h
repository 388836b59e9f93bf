// Which rules of a cluster are worth asking their pre-filter for a sentence.
// A rule's pre-filter passes only along a path from its start state to a
// final state whose labels the sentence all holds. So a sentence fails it
// when it lacks a label that every such path reads, and, when no label is
// on every path, when it holds none of the labels that leave the start
// state. The index, made once when the domain loads, maps those labels to
// their rules and answers for a whole sentence at once, where a working
// list would otherwise ask every rule in turn. It only ever rules out what
// the pre-filter would reject: the pre-filter still decides, with its step
// limit, for every rule the index lets through.
//
//   CandidateIndex const index(cluster.rules);
//   std::vector<std::uint32_t> places;
//   index.places(sentence->encoded_ids, places);  // of cluster.rules
//
// Read-only once made, so threads share it.

#ifndef ZENTAK_MATCHING_CANDIDATE_INDEX_H_
#define ZENTAK_MATCHING_CANDIDATE_INDEX_H_

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "matching/rule_interface.h"

namespace qor {

class CandidateIndex {
 public:
  // Over the rules in their order. A rule whose pre-filter has no such test
  // (its start state is final, or it is not a rule of a domain file) is
  // always let through.
  explicit CandidateIndex(std::vector<std::shared_ptr<RuleInterface>> const& rules);

  // The places in the rule list of the rules that may pass on a sentence of
  // ids `ids`, ascending, into `places`.
  void places(std::set<std::uint32_t> const& ids, std::vector<std::uint32_t>& places) const;

  std::size_t size() const { return needed_.size(); }
  // Whether every rule's pre-filter reads the sentence's ids alone, so that
  // a rule that failed on a set of ids fails on it again.
  bool ids_decide() const { return ids_decide_; }

 private:
  // Per rule, how many of its labels a sentence must hold: all its labels
  // on every path, or one of its start labels; 0 for a rule always let
  // through.
  std::vector<std::uint16_t> needed_;
  std::vector<std::uint32_t> always_;
  bool ids_decide_ = true;
  // The labels in ascending order; the rules of labels_[i] are
  // rules_[firsts_[i]] up to rules_[firsts_[i + 1]].
  std::vector<std::uint32_t> labels_;
  std::vector<std::uint32_t> firsts_;
  std::vector<std::uint32_t> rules_;
};

}  // namespace qor

#endif  // ZENTAK_MATCHING_CANDIDATE_INDEX_H_
