#include "matching/candidate_index.h"

#include <algorithm>
#include <utility>

#include "matching/rule_facade.h"

namespace qor {
namespace {

std::size_t words_for(std::size_t rules) { return (rules + 63) / 64; }

}  // namespace

CandidateIndex::CandidateIndex(std::vector<std::shared_ptr<RuleInterface>> const& rules)
    : always_(words_for(rules.size()), 0) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> begun;  // (label, rule)
  std::vector<std::uint32_t> starts;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    auto const* const facade = dynamic_cast<RuleBaseFacade const*>(rules[i].get());
    starts.clear();
    if (facade == nullptr || !facade->start_labels(starts)) {
      always_[i >> 6] |= std::uint64_t{1} << (i & 63);
      continue;
    }
    for (std::uint32_t label : starts) begun.emplace_back(label, static_cast<std::uint32_t>(i));
  }
  std::sort(begun.begin(), begun.end());
  begun.erase(std::unique(begun.begin(), begun.end()), begun.end());
  rules_.reserve(begun.size());
  for (auto const& [label, rule] : begun) {
    if (labels_.empty() || labels_.back() != label) {
      labels_.push_back(label);
      firsts_.push_back(static_cast<std::uint32_t>(rules_.size()));
    }
    rules_.push_back(rule);
  }
  firsts_.push_back(static_cast<std::uint32_t>(rules_.size()));
}

void CandidateIndex::mark(std::set<std::uint32_t> const& ids,
                          std::vector<std::uint64_t>& marks) const {
  marks.assign(always_.begin(), always_.end());
  // Both are ascending: each search starts where the last one ended.
  auto label = labels_.begin();
  for (std::uint32_t id : ids) {
    label = std::lower_bound(label, labels_.end(), id);
    if (label == labels_.end()) return;
    if (*label != id) continue;
    auto const at = static_cast<std::size_t>(label - labels_.begin());
    for (std::uint32_t k = firsts_[at]; k != firsts_[at + 1]; ++k) {
      marks[rules_[k] >> 6] |= std::uint64_t{1} << (rules_[k] & 63);
    }
  }
}

}  // namespace qor
