/*
 * Builds the cluster tables (ids, namespace order, filter sets) and the working lists that hand a
 * sentence's candidate rules to the driver. A working list starts as a copy of its cluster's rule
 * pointers. Each get_candidates call moves the rules whose pre-filter passes into a new collection
 * of the same kind. When the cluster has an index, IndexedWorkingList keeps a bit for each cluster
 * rule still in the list and a count that must equal the list's size, so that only the rules the
 * index places are asked. Once the two disagree, the list falls back to asking every rule.
 */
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
  rules.clear();
  rules.reserve(cluster.rules.size());
  // The pointers do not own their rules; the cluster's shared pointers keep them alive.
  for (auto const& rule : cluster.rules) rules.push_back(rule.get());
}

// The rules of `list` in order without those of `taken`, which are some of
// them in the same order.
void take_out(std::vector<RuleInterface*>& list, std::vector<RuleInterface*> const& taken) {
  // A single pass is enough because `taken` follows the order of `list`, so each match moves
  // `next` forward. A taken rule found out of order would stay in the list.
  auto next = taken.begin();
  auto kept = list.begin();
  for (RuleInterface* rule : list) {
    if (next != taken.end() && *next == rule) {
      ++next;
    } else {
      *kept++ = rule;
    }
  }
  list.erase(kept, list.end());
}

}  // namespace

void index_candidates(RuleCollectionBase& cluster) {
  // Asking a few rules costs less than reading the sentence's ids.
  constexpr std::size_t kFewestIndexed = 32;
  // With 31 rules no index is made and the working lists ask every rule; with 32 or more rules an
  // index is built.
  if (cluster.rules.size() < kFewestIndexed) return;
  cluster.index = std::make_shared<CandidateIndex const>(cluster.rules);
}

int get_cluster_id(std::string const& name) {
  static std::unordered_map<std::string, int> const ids{
      {"conjecture", 1}, {"grammar", 2},        {"entities", 3},     {"instances", 4},
      {"anaphora", 5},   {"unknown_things", 6}, {"unnamed", 0xFFFF},
  };
  auto const found = ids.find(name);
  // Names that are not in the table, including differently cased ones, get 255.
  return found == ids.end() ? 255 : found->second;
}

std::vector<std::string> const& rule_cluster() {
  static std::vector<std::string> const names{"conjecture", "grammar",        "entities",
                                              "instances",  "unknown_things", "anaphora"};
  return names;
}

std::set<std::string> create_all_filters(std::vector<std::string> const& names) {
  std::set<std::string> filters;
  // The first name is skipped, so an empty `names` gives only "unnamed".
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
    // Stops early once this list is empty. Each gone rule removes at most one entry, so duplicates
    // in this list need duplicates in `other`.
    if (rules_.empty()) return;
    for (auto rule = rules_.begin(); rule != rules_.end(); ++rule) {
      if ((*rule)->id() == gone->id()) {
        rules_.erase(rule);
        break;
      }
    }
  }
}

void IndexedWorkingList::restart(RuleCollectionBase const& cluster) {
  // Without an index, cluster_ stays null and take always answers false.
  cluster_ = cluster.index != nullptr ? &cluster : nullptr;
  // SIZE_MAX cannot equal a real id count, so the first pass after restart always consults the
  // index.
  ids_seen_ = SIZE_MAX;
  if (cluster_ == nullptr) return;
  std::size_t const size = cluster.rules.size();
  remaining_.assign((size + 63) / 64, ~std::uint64_t{0});
  // Only the low size % 64 bits of the last word stand for rules. For 70 rules there are two
  // words, and the second is 0x3F (six rules).
  if (size % 64 != 0) remaining_.back() = (std::uint64_t{1} << (size % 64)) - 1;
  remaining_count_ = size;
}

bool IndexedWorkingList::take(Sentence const* sentence, std::vector<RuleInterface*> const& list,
                              std::vector<RuleInterface*>& candidates) {
  // A count that differs from the list's size means the list was changed outside take, for example
  // by remove, so the bits no longer describe it.
  if (cluster_ == nullptr || list.size() != remaining_count_) return false;
  std::size_t const ids_now = sentence->encoded_ids.size();
  // The rules left all failed on these ids already.
  if (ids_now == ids_seen_ && cluster_->index->ids_decide()) return true;
  ids_seen_ = ids_now;
  thread_local std::vector<std::uint32_t> places;
  cluster_->index->places(sentence->encoded_ids, places);
  std::optional<SentenceIds> ids;
  // Gathered first, so that the candidates take one allocation.
  thread_local std::vector<RuleInterface*> passed;
  passed.clear();
  for (std::uint32_t place : places) {
    std::uint64_t const bit = std::uint64_t{1} << (place & 63);
    if ((remaining_[place >> 6] & bit) == 0) continue;
    RuleInterface* const rule = cluster_->rules[place].get();
    // The id set is built lazily, only once some remaining rule is placed, so a pass the index
    // rules out costs no SentenceIds.
    if (!ids) ids.emplace(sentence->encoded_ids);
    if (!rule->is_candidate_with(sentence, *ids)) continue;
    passed.push_back(rule);
    // Clearing the bit keeps a rule from being handed out twice. remaining_count_ drops by exactly
    // the number passed, which the caller must mirror in its list.
    remaining_[place >> 6] &= ~bit;
    --remaining_count_;
  }
  candidates.insert(candidates.end(), passed.begin(), passed.end());
  return true;
}

RuleCandidateCollection::RuleCandidateCollection(RuleCollectionBase const& cluster)
    : RuleCandidateCollectionBase(kPlainCollection) {
  restart(cluster);
}

void RuleCandidateCollection::restart(RuleCollectionBase const& cluster) {
  // Both lists are reset together so that remaining_count_ again equals rules_.size().
  copy_rules(cluster, rules_);
  indexed_.restart(cluster);
}

RuleCandidateCollectionBase RuleCandidateCollection::get_candidates(Sentence const* sentence) {
  RuleCandidateCollectionBase candidates = make_new_collection(*this);
  if (indexed_.take(sentence, rules_, candidates.rules())) {
    // take_out removes exactly the rules take counted off, which keeps the list's size equal to
    // remaining_count_.
    take_out(rules_, candidates.rules());
    return candidates;
  }
  // This fallback leaves indexed_ unchanged. It is only reached when take already cannot tell, so
  // the list stays on this path until restart.
  SentenceIds const ids(sentence->encoded_ids);
  // The rules that stay move to the front in order, the others go out.
  auto kept = rules_.begin();
  for (RuleInterface* rule : rules_) {
    if (rule->is_candidate_with(sentence, ids)) {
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
    : RuleCandidateCollectionBase(kPriorityGroup) {
  restart(cluster);
}

void PriorityGroupRuleCandidateCollection::restart(RuleCollectionBase const& cluster) {
  copy_rules(cluster, rules_);
  indexed_.restart(cluster);
}

RuleCandidateCollectionBase PriorityGroupRuleCandidateCollection::get_candidates(
    Sentence const* sentence) {
  RuleCandidateCollectionBase candidates = make_new_collection(*this);
  if (!indexed_.take(sentence, rules_, candidates.rules())) {
    SentenceIds const ids(sentence->encoded_ids);
    for (RuleInterface* rule : rules_) {
      if (rule->is_candidate_with(sentence, ids)) candidates.rules().push_back(rule);
    }
  }
  // After the first pass the list is empty, so every later pass yields an empty collection,
  // whether take runs or the loop runs over nothing.
  rules_.clear();
  return candidates;
}

RuleCandidateCollectionBase make_new_collection(RuleCandidateCollectionBase const& collection) {
  return RuleCandidateCollectionBase(collection.kind() == kPriorityGroup ? kPriorityGroup
                                                                         : kPlainCollection);
}

}  // namespace qor
