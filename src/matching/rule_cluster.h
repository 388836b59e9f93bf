// Rule clusters: the rules of a domain grouped by namespace ("grammar",
// "entities", ...) or priority group, in run order, and the per-sentence
// lists through which the match driver offers a sentence to the rules of
// one cluster.
//
// Per sentence and cluster the driver takes a working list of the
// cluster's rules and asks it for candidates once per pass:
//
//   RuleCandidateCollection working(cluster);
//   while (...) {
//     RuleCandidateCollectionBase candidates = working.get_candidates(sentence);
//     ...  // run the candidates; the sentence may gain ids
//   }
//
// A plain list hands out each rule at most once per sentence, as soon as
// its pre-filter passes; a priority group hands out its passing rules in
// the first pass and nothing after. The lists hold raw pointers to the
// cluster's rules and must not outlive the cluster.

#ifndef ZENTAK_MATCHING_RULE_CLUSTER_H_
#define ZENTAK_MATCHING_RULE_CLUSTER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "matching/rule_interface.h"

namespace qor {

class CandidateIndex;

// The id of a cluster name: "conjecture" 1, "grammar" 2, "entities" 3,
// "instances" 4, "anaphora" 5, "unknown_things" 6, "unnamed" 65535, any
// other name (case counts) 255.
int get_cluster_id(std::string const& name);

// The namespaces in load order: conjecture, grammar, entities, instances,
// unknown_things, anaphora.
std::vector<std::string> const& rule_cluster();

// All names but the first, and "unnamed".
std::set<std::string> create_all_filters(std::vector<std::string> const& names);

// The namespaces of the main matching pass: create_all_filters(rule_cluster()).
std::set<std::string> const& all_namespace_except_conjecture();

// ZENTAK_OPTIMIZATION_LEVEL, read once; 1 when unset. 0 turns the forward
// matcher off.
int optimization_level();

enum RuleCollectionBaseId : int {
  kPlainCollection = 0,
  kPriorityGroup = 1,
};

// The rules of one cluster, in load order, which it owns.
struct RuleCollectionBase {
  RuleCollectionBase(std::string name, std::string collection_name, RuleCollectionBaseId kind);

  std::vector<std::shared_ptr<RuleInterface>> rules;
  int cluster_id;
  // The namespace, the name the namespace actions go by.
  std::string name;
  // For debug output: the namespace again, or a priority group's key.
  std::string collection_name;
  RuleCollectionBaseId kind;
  // Set on the last cluster of each namespace; the steps that follow a
  // namespace run after it.
  bool active = false;
  // Made by index_candidates once the rules are in; without one, working
  // lists ask every rule's pre-filter.
  std::shared_ptr<CandidateIndex const> index;
};

// Gives `cluster` the index of its rules (matching/candidate_index.h)
// unless it has so few that asking each costs less.
void index_candidates(RuleCollectionBase& cluster);

// A list of rules of one cluster for one sentence; the rules are the
// cluster's. Taking candidates out allocates once per pass, not per rule.
class RuleCandidateCollectionBase {
 public:
  explicit RuleCandidateCollectionBase(int kind = kPlainCollection) : kind_(kind) {}
  virtual ~RuleCandidateCollectionBase() = default;

  RuleCandidateCollectionBase(RuleCandidateCollectionBase const&) = default;
  RuleCandidateCollectionBase(RuleCandidateCollectionBase&&) = default;
  RuleCandidateCollectionBase& operator=(RuleCandidateCollectionBase const&) = default;
  RuleCandidateCollectionBase& operator=(RuleCandidateCollectionBase&&) = default;

  // The rules to run on the sentence in this pass, taken out of this
  // working list as the kind says; the base gives none.
  virtual RuleCandidateCollectionBase get_candidates(Sentence const* sentence);

  // For each rule of `other` in order, removes the first rule of this list
  // with the same id.
  void remove(std::shared_ptr<RuleCandidateCollectionBase> const& other);

  int kind() const { return kind_; }
  std::vector<RuleInterface*>& rules() { return rules_; }
  std::vector<RuleInterface*> const& rules() const { return rules_; }

 protected:
  std::vector<RuleInterface*> rules_;

 private:
  int kind_;
};

// What a working list made from a cluster with an index keeps beside its
// rules: which of the cluster's rules it still holds, so that a pass asks
// only those the index lets through. A list whose rules were changed other
// than by its passes (remove) no longer matches it and asks every rule.
class IndexedWorkingList {
 public:
  // One without a cluster, which never tells.
  IndexedWorkingList() = default;
  // Holds every rule of `cluster` (which it tells about only when the
  // cluster has an index).
  void restart(RuleCollectionBase const& cluster);

  // Appends to `candidates` the rules of `list`, the working list's rules,
  // that pass on the sentence, in order, and forgets them; false, and
  // nothing done, when the index cannot tell (no index, or `list` changed).
  bool take(Sentence const* sentence, std::vector<RuleInterface*> const& list,
            std::vector<RuleInterface*>& candidates);

 private:
  RuleCollectionBase const* cluster_ = nullptr;
  std::vector<std::uint64_t> remaining_;  // a bit per rule of the cluster
  std::size_t remaining_count_ = 0;
  // The size of the sentence's id set at the last pass. A sentence's ids
  // only grow while it is matched, so an equal size is the same set.
  std::size_t ids_seen_ = SIZE_MAX;
};

// A plain working list: each pass takes the rules whose pre-filter passes;
// the others stay for the next pass.
class RuleCandidateCollection : public RuleCandidateCollectionBase {
 public:
  RuleCandidateCollection() : RuleCandidateCollectionBase(kPlainCollection) {}
  explicit RuleCandidateCollection(RuleCollectionBase const& cluster);

  // Holds every rule of `cluster` again, as a list newly made from it, in
  // the storage it has.
  void restart(RuleCollectionBase const& cluster);
  RuleCandidateCollectionBase get_candidates(Sentence const* sentence) override;

 private:
  IndexedWorkingList indexed_;
};

// A priority group's working list: the first pass takes every rule and
// hands out those whose pre-filter passes.
class PriorityGroupRuleCandidateCollection : public RuleCandidateCollectionBase {
 public:
  PriorityGroupRuleCandidateCollection() : RuleCandidateCollectionBase(kPriorityGroup) {}
  explicit PriorityGroupRuleCandidateCollection(RuleCollectionBase const& cluster);

  // As RuleCandidateCollection::restart.
  void restart(RuleCollectionBase const& cluster);
  RuleCandidateCollectionBase get_candidates(Sentence const* sentence) override;

 private:
  IndexedWorkingList indexed_;
};

// An empty list of the same kind (1 for a priority group, else 0).
RuleCandidateCollectionBase make_new_collection(RuleCandidateCollectionBase const& collection);

}  // namespace qor

#endif  // ZENTAK_MATCHING_RULE_CLUSTER_H_
