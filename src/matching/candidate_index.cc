#include "matching/candidate_index.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "matching/rule_facade.h"

namespace qor {

CandidateIndex::CandidateIndex(std::vector<std::shared_ptr<RuleInterface>> const& rules)
    : needed_(rules.size(), 0) {
  constexpr std::size_t kMostNeeded = std::numeric_limits<std::uint16_t>::max();
  std::vector<std::pair<std::uint32_t, std::uint32_t>> postings;  // (label, rule)
  for (std::size_t i = 0; i < rules.size(); ++i) {
    auto const* const facade = dynamic_cast<RuleBaseFacade const*>(rules[i].get());
    if (facade == nullptr) {
      always_.push_back(static_cast<std::uint32_t>(i));
      ids_decide_ = false;
      continue;
    }
    RuleBaseFacade::Requirement requirement = facade->requirement();
    if (requirement.always) {
      always_.push_back(static_cast<std::uint32_t>(i));
      continue;
    }
    std::vector<std::uint32_t>& labels = requirement.labels;
    // Fewer of the labels than all of them is still a test it must pass.
    if (labels.size() > kMostNeeded) labels.resize(kMostNeeded);
    needed_[i] = static_cast<std::uint16_t>(requirement.all ? labels.size() : 1);
    for (std::uint32_t label : labels) postings.emplace_back(label, static_cast<std::uint32_t>(i));
  }
  std::sort(postings.begin(), postings.end());
  rules_.reserve(postings.size());
  for (auto const& [label, rule] : postings) {
    if (labels_.empty() || labels_.back() != label) {
      labels_.push_back(label);
      firsts_.push_back(static_cast<std::uint32_t>(rules_.size()));
    }
    rules_.push_back(rule);
  }
  firsts_.push_back(static_cast<std::uint32_t>(rules_.size()));
}

void CandidateIndex::places(std::set<std::uint32_t> const& ids,
                            std::vector<std::uint32_t>& places) const {
  // Per rule, how many of its labels the sentence holds; only the counts
  // that were raised are put back to zero.
  thread_local std::vector<std::uint16_t> held;
  thread_local std::vector<std::uint32_t> raised;
  if (held.size() < needed_.size()) held.resize(needed_.size(), 0);
  raised.clear();
  places.assign(always_.begin(), always_.end());
  // Both are ascending: each search starts where the last one ended.
  auto label = labels_.begin();
  for (std::uint32_t id : ids) {
    label = std::lower_bound(label, labels_.end(), id);
    if (label == labels_.end()) break;
    if (*label != id) continue;
    auto const at = static_cast<std::size_t>(label - labels_.begin());
    for (std::uint32_t k = firsts_[at]; k != firsts_[at + 1]; ++k) {
      std::uint32_t const rule = rules_[k];
      if (held[rule]++ == 0) raised.push_back(rule);
      if (held[rule] == needed_[rule]) places.push_back(rule);
    }
  }
  for (std::uint32_t rule : raised) held[rule] = 0;
  std::sort(places.begin(), places.end());
}

}  // namespace qor
