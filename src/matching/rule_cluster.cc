#include "matching/rule_cluster.h"

#include <optional>
#include <unordered_map>
#include <utility>

#include "document/annotation.h"
#include "foundation/environment.h"
#include "matching/candidate_index.h"
#include "matching/sentence_ids.h"

namespace qor {
namespace {

void copy_rules(RuleCollectionBase const& cluster, std::vector<RuleInterface*>& rules) {
  rules.reserve(cluster.rules.size());
  for (auto const& rule : cluster.rules) rules.push_back(rule.get());
}

// The pre-filter of one pass over a working list, which holds the rules of
// `cluster` in the cluster's order with some taken out: the index rules out
// what it can, and the sentence's ids are copied for the rules' own tests
// only when one is asked.
class PassFilter {
 public:
  PassFilter(RuleCollectionBase const* cluster, Sentence const* sentence)
      : cluster_(cluster != nullptr && cluster->index != nullptr ? cluster : nullptr),
        sentence_(sentence) {
    if (cluster_ != nullptr) cluster_->index->mark(sentence->encoded_ids, marks());
  }

  // Whether `rule`, the working list's next rule after the last one asked,
  // passes its pre-filter.
  bool passes(RuleInterface* rule) {
    if (!may_pass(rule)) return false;
    if (!ids_) ids_.emplace(sentence_->encoded_ids);
    return rule->is_candidate_with(sentence_, *ids_);
  }

 private:
  // The working list follows the cluster's order, so the rule's place in
  // the cluster is found by walking the cluster alongside. A rule not found
  // there is left to its own test.
  bool may_pass(RuleInterface const* rule) {
    if (cluster_ == nullptr) return true;
    auto const& rules = cluster_->rules;
    while (place_ < rules.size() && rules[place_].get() != rule) ++place_;
    if (place_ == rules.size()) return true;
    return CandidateIndex::marked(marks(), place_++);
  }

  // A pass never starts while another runs on the same thread.
  static std::vector<std::uint64_t>& marks() {
    thread_local std::vector<std::uint64_t> marks;
    return marks;
  }

  RuleCollectionBase const* const cluster_;
  Sentence const* const sentence_;
  std::size_t place_ = 0;
  std::optional<SentenceIds> ids_;
};

}  // namespace

void index_candidates(RuleCollectionBase& cluster) {
  cluster.index = std::make_shared<CandidateIndex const>(cluster.rules);
}

int get_cluster_id(std::string const& name) {
  static std::unordered_map<std::string, int> const ids{
      {"conjecture", 1}, {"grammar", 2},        {"entities", 3},     {"instances", 4},
      {"anaphora", 5},   {"unknown_things", 6}, {"unnamed", 0xFFFF},
  };
  auto const found = ids.find(name);
  return found == ids.end() ? 255 : found->second;
}

std::vector<std::string> const& rule_cluster() {
  static std::vector<std::string> const names{"conjecture", "grammar",        "entities",
                                              "instances",  "unknown_things", "anaphora"};
  return names;
}

std::set<std::string> create_all_filters(std::vector<std::string> const& names) {
  std::set<std::string> filters;
  if (!names.empty()) filters.insert(names.begin() + 1, names.end());
  filters.insert("unnamed");
  return filters;
}

std::set<std::string> const& all_namespace_except_conjecture() {
  static std::set<std::string> const names = create_all_filters(rule_cluster());
  return names;
}

int optimization_level() {
  static int const level = system::get_environment_int("ZENTAK_OPTIMIZATION_LEVEL", 1);
  return level;
}

RuleCollectionBase::RuleCollectionBase(std::string name, std::string collection_name,
                                       RuleCollectionBaseId kind)
    : cluster_id(get_cluster_id(name)),
      name(std::move(name)),
      collection_name(std::move(collection_name)),
      kind(kind) {}

RuleCandidateCollectionBase RuleCandidateCollectionBase::get_candidates(Sentence const*) {
  return RuleCandidateCollectionBase(kPlainCollection);
}

void RuleCandidateCollectionBase::remove(
    std::shared_ptr<RuleCandidateCollectionBase> const& other) {
  for (RuleInterface const* gone : other->rules_) {
    if (rules_.empty()) return;
    for (auto rule = rules_.begin(); rule != rules_.end(); ++rule) {
      if ((*rule)->id() == gone->id()) {
        rules_.erase(rule);
        break;
      }
    }
  }
}

RuleCandidateCollection::RuleCandidateCollection(RuleCollectionBase const& cluster)
    : RuleCandidateCollection() {
  copy_rules(cluster, rules_);
  cluster_ = &cluster;
}

RuleCandidateCollectionBase RuleCandidateCollection::get_candidates(Sentence const* sentence) {
  RuleCandidateCollectionBase candidates = make_new_collection(*this);
  PassFilter filter(cluster_, sentence);
  // The rules that stay move to the front in order, the others go out.
  auto kept = rules_.begin();
  for (RuleInterface* rule : rules_) {
    if (filter.passes(rule)) {
      candidates.rules().push_back(rule);
    } else {
      *kept++ = rule;
    }
  }
  rules_.erase(kept, rules_.end());
  return candidates;
}

PriorityGroupRuleCandidateCollection::PriorityGroupRuleCandidateCollection(
    RuleCollectionBase const& cluster)
    : PriorityGroupRuleCandidateCollection() {
  copy_rules(cluster, rules_);
  cluster_ = &cluster;
}

RuleCandidateCollectionBase PriorityGroupRuleCandidateCollection::get_candidates(
    Sentence const* sentence) {
  RuleCandidateCollectionBase candidates = make_new_collection(*this);
  PassFilter filter(cluster_, sentence);
  for (RuleInterface* rule : rules_) {
    if (filter.passes(rule)) candidates.rules().push_back(rule);
  }
  rules_.clear();
  return candidates;
}

RuleCandidateCollectionBase make_new_collection(RuleCandidateCollectionBase const& collection) {
  return RuleCandidateCollectionBase(collection.kind() == kPriorityGroup ? kPriorityGroup
                                                                         : kPlainCollection);
}

}  // namespace qor
