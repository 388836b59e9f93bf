/*
 * Loads a rule's networks from the domain database and wraps them in one of two facades. The
 * forward facade is used when the "rt" attribute is 2, optimisation is on and the network is a
 * forward sequence; otherwise the afst facade is used. Both share RuleBaseFacade, whose bitset
 * network is the pre-filter: bit_match searches it over the arcs whose labels are in the
 * sentence's id set, and requirement() condenses it into labels a sentence must hold. Top-level
 * ids come from the "tlb" array of the bitset attributes for the afst facade and from the first
 * forward step for the other.
 */
#include "matching/rule_facade.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include <fst/vector-fst.h>
#include <nlohmann/json.hpp>

#include "afst/afst.h"
#include "afst/fsm_store.h"
#include "afst/store.h"
#include "document/annotation.h"
#include "format/label_kinds.h"
#include "foundation/exception.h"
#include "foundation/json_limits.h"
#include "matching/backtracking_matcher.h"
#include "matching/forward_matcher.h"
#include "matching/rule_cluster.h"
#include "matching/sentence_ids.h"

namespace qor {
namespace {

constexpr uint32_t kAnyTokenLabel = label::ANYTK;

[[noreturn]] void throw_missing(std::string const& key) {
  throw Exception("Corrupt Domain file, missing network \"" + key + "\"");
}

BitsetRow require_bitset(std::shared_ptr<sqlite3> const& db, std::string const& name) {
  auto row = get_fsm_bitset(db, name);
  if (row.second == nullptr) throw_missing("bitset_" + name.substr(5));
  return row;
}

std::shared_ptr<fst::StdVectorFst> require_network(std::shared_ptr<sqlite3> const& db,
                                                   std::string const& name) {
  auto network = afst::serialization::get_fsm(db, name);
  if (network == nullptr) throw_missing(name);
  return network;
}

// A row that is there but not a network reads as missing, like one that is
// not there.
template <class Read>
auto read_or_missing(Read read, std::string const& key) {
  // A FileFormatException becomes the same missing-network Exception. throw_missing never returns,
  // so the catch needs no value.
  try {
    return read();
  } catch (afst::serialization::FileFormatException const&) {
    throw_missing(key);
  }
}

std::optional<std::vector<uint32_t>> read_top_level_ids(std::string const& json) {
  try {
    nlohmann::json const data = nlohmann::json::parse(json);
    auto const tlb = data.find("tlb");
    // A missing, null, non-array or empty "tlb" gives no ids, and contains_top_level_id is then
    // false for every label.
    if (tlb == data.end() || tlb->is_null() || !tlb->is_array() || tlb->empty()) {
      return std::nullopt;
    }
    std::vector<uint32_t> ids;
    for (auto const& id : *tlb) {
      // Booleans pass as numbers here. Any other element type, or any exception during parsing or
      // conversion (caught below), gives no ids at all rather than a partial list.
      if (!id.is_number() && !id.is_boolean()) return std::nullopt;
      ids.push_back(json_integer<uint32_t>(id));
    }
    // A lone any-token label stands for no particular id, so it reads as none.
    if (ids.size() == 1 && ids[0] == kAnyTokenLabel) return std::nullopt;
    // Sorting serves the binary_search in contains_top_level_id. Duplicates may stay, which
    // binary_search tolerates.
    std::sort(ids.begin(), ids.end());
    return ids;
  } catch (std::exception const&) {
    return std::nullopt;
  }
}

// The per-thread state of the pre-filter: its stack and the states it has
// pushed in the current test (marked with the test's number).
struct BitMatcherScratch {
  struct Item {
    uint32_t next_arc;
    uint32_t end_arc;
  };
  std::vector<Item> stack;
  std::vector<uint32_t> pushed;
  // Fresh pushed entries hold 0, so 0 never serves as a test number.
  uint32_t test = 0;
};

// The pre-filter search: depth first over the arcs whose labels the
// sentence holds; a state is pushed at most once per test, so the answer
// depends on the id set alone and the step limit only bounds the work.
bool holds(std::set<uint32_t> const& ids, uint32_t id) { return ids.count(id) != 0; }
// These overloads let bit_match run on either kind of id container.
bool holds(SentenceIds const& ids, uint32_t id) { return ids.contains(id); }

template <class Ids>
bool bit_match(afst::ArcList const& arcs, Ids const& ids) {
  constexpr int kMaxSteps = 10000;
  int32_t const start = arcs.start();
  // A negative start means a network with no states, which no sentence passes. A final start needs
  // no id at all.
  if (start < 0) return false;
  if (arcs.is_final(start)) return true;
  // Most rules fail at their first label: decide those without the stack.
  bool leads_on = false;
  for (uint32_t i = arcs.first(start); i != arcs.last(start); ++i) {
    afst::ArcList::Arc const arc = arcs.arc(i);
    if (!holds(ids, arc.ilabel)) continue;
    if (arcs.is_final(arc.next)) return true;
    leads_on = true;
  }
  if (!leads_on) return false;
  thread_local BitMatcherScratch scratch;
  // pushed only grows and is sized for the largest network this thread has tested.
  if (scratch.pushed.size() < arcs.num_states()) scratch.pushed.resize(arcs.num_states(), 0);
  // Bumping the number invalidates every mark at once. When it wraps to 0, the marks are cleared
  // so that an older test's marks cannot pass for the new one's.
  if (++scratch.test == 0) {
    std::fill(scratch.pushed.begin(), scratch.pushed.end(), 0);
    scratch.test = 1;
  }
  uint32_t const test = scratch.test;
  auto& stack = scratch.stack;
  stack.clear();
  stack.push_back({arcs.first(start), arcs.last(start)});
  // Marking the start state means arcs leading back to it are skipped.
  scratch.pushed[start] = test;
  // Every iteration, whether a pop or an arc, counts as a step. Running out of steps answers
  // false, so the rule is not a candidate.
  for (int step = 0; step < kMaxSteps && !stack.empty(); ++step) {
    auto& top = stack.back();
    if (top.next_arc == top.end_arc) {
      stack.pop_back();
      continue;
    }
    afst::ArcList::Arc const arc = arcs.arc(top.next_arc++);
    // A state pushed in this test is never entered again, so cycles end and each state's arcs are
    // walked at most once.
    if (scratch.pushed[arc.next] == test || !holds(ids, arc.ilabel)) continue;
    if (arcs.is_final(arc.next)) return true;
    scratch.pushed[arc.next] = test;
    stack.push_back({arcs.first(arc.next), arcs.last(arc.next)});
  }
  return false;
}

}  // namespace

BitsetRow get_fsm_bitset(std::shared_ptr<sqlite3> db, std::string const& name) {
  // The key is the name without its first five characters; std::string::substr throws
  // std::out_of_range for a name shorter than five.
  std::string const key = "bitset_" + name.substr(5);
  return afst::serialization::get_fsm_attr(std::move(db), key);
}

std::shared_ptr<RuleInterface> make_rule(std::shared_ptr<sqlite3> db, std::string const& name,
                                         std::string const& attributes) {
  AttributeList pairs = string2attributes(attributes);
  BitsetRow bitset =
      read_or_missing([&] { return require_bitset(db, name); }, "bitset_" + name.substr(5));
  auto network = read_or_missing([&] { return require_network(db, name); }, name);
  // strtol reads 0 from text without a leading number, so only an "rt" that reads as 2 tries the
  // forward matcher. Optimisation level 0 always gives the afst facade.
  if (std::strtol(get_attribute(pairs, "rt").c_str(), nullptr, 10) == 2 &&
      optimization_level() != 0) {
    matcher::forward::StateLists lists = matcher::forward::collect_states(network);
    // The state lists go to the forward facade only when the network passes is_forward_sequence;
    // otherwise they are dropped.
    if (matcher::forward::is_forward_sequence(*network, lists)) {
      return std::make_shared<matcher::forward::RuleFacade>(
          name, std::move(pairs), std::move(bitset), std::move(network), std::move(lists));
    }
  }
  return std::make_shared<matcher::afst::RuleFacade>(name, std::move(pairs), std::move(bitset),
                                                     std::move(network));
}

RuleBaseFacade::RuleBaseFacade(uint64_t type, std::string name, AttributeList attributes,
                               BitsetRow bitset)
    : type_(type),
      name_(std::move(name)),
      attributes_(std::move(attributes)),
      bitset_row_(std::move(bitset)),
      bitset_fsm_(std::make_shared<afst::AFst>(bitset_row_.second)),
      bitset_arcs_(*bitset_row_.second) {}

std::string const& RuleBaseFacade::attribute(std::string const& name) const {
  return get_attribute(attributes_, name);
}

bool RuleBaseFacade::is_candidate(Sentence const* sentence) const {
  return bit_match(bitset_arcs_, sentence->encoded_ids);
}

// The sentence is ignored, so a pass can build one SentenceIds and share it across all rules.
bool RuleBaseFacade::is_candidate_with(Sentence const*, SentenceIds const& ids) const {
  return bit_match(bitset_arcs_, ids);
}

RuleBaseFacade::Requirement RuleBaseFacade::requirement() const {
  Requirement requirement;
  afst::ArcList const& arcs = bitset_arcs_;
  int32_t const start = arcs.start();
  // With no states the default requirement is returned; with a final start every sentence passes.
  if (start < 0) return requirement;
  if (arcs.is_final(start)) {
    requirement.always = true;
    return requirement;
  }
  std::vector<uint32_t> labels;
  // Gathers every distinct arc label of the network as the set to test for being required.
  for (int32_t state = 0; state < static_cast<int32_t>(arcs.num_states()); ++state) {
    for (uint32_t i = arcs.first(state); i != arcs.last(state); ++i) {
      labels.push_back(arcs.arc(i).ilabel);
    }
  }
  std::sort(labels.begin(), labels.end());
  labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
  // A label is on every path when no final state is reached without it.
  std::vector<char> seen(arcs.num_states());
  std::vector<int32_t> stack;
  // Each test clears seen and searches from the start while skipping arcs with the label, so the
  // cost is one search per distinct label.
  auto const reaches_final_without = [&](uint32_t label) {
    std::fill(seen.begin(), seen.end(), 0);
    stack.assign(1, start);
    seen[static_cast<std::size_t>(start)] = 1;
    while (!stack.empty()) {
      int32_t const state = stack.back();
      stack.pop_back();
      if (arcs.is_final(state)) return true;
      for (uint32_t i = arcs.first(state); i != arcs.last(state); ++i) {
        afst::ArcList::Arc const arc = arcs.arc(i);
        if (arc.ilabel == label || seen[static_cast<std::size_t>(arc.next)]) continue;
        seen[static_cast<std::size_t>(arc.next)] = 1;
        stack.push_back(arc.next);
      }
    }
    return false;
  };
  for (uint32_t label : labels) {
    if (!reaches_final_without(label)) requirement.labels.push_back(label);
  }
  // For start -a-> s, start -c-> s and s -b-> final, only b blocks every path, so the requirement
  // is all of {b}.
  if (!requirement.labels.empty()) {
    requirement.all = true;
    return requirement;
  }
  // Otherwise any sentence that passes holds at least one label of the start's arcs, because
  // bit_match fails when none of them is held. These labels are returned without setting all.
  for (uint32_t i = arcs.first(start); i != arcs.last(start); ++i) {
    requirement.labels.push_back(arcs.arc(i).ilabel);
  }
  std::sort(requirement.labels.begin(), requirement.labels.end());
  requirement.labels.erase(std::unique(requirement.labels.begin(), requirement.labels.end()),
                           requirement.labels.end());
  return requirement;
}

namespace matcher {
namespace afst {

RuleFacade::RuleFacade(std::string name, AttributeList attributes, BitsetRow bitset,
                       std::shared_ptr<fst::StdVectorFst> network)
    : RuleBaseFacade(1, std::move(name), std::move(attributes), std::move(bitset)),
      network_(std::make_shared<qor::afst::AFst>(std::move(network))),
      arcs_(*network_->network()),
      top_level_ids_(read_top_level_ids(bitset_attributes())) {}

std::shared_ptr<MatcherInterface> RuleFacade::get_matcher() { return make_matcher(this); }

bool RuleFacade::contains_top_level_id(unsigned const& label) const {
  // A facade without ids, such as one with a lone any-token label or unreadable JSON, contains no
  // label.
  return top_level_ids_.has_value() &&
         std::binary_search(top_level_ids_->begin(), top_level_ids_->end(), label);
}

}  // namespace afst

namespace forward {
namespace {

std::vector<bool> final_states(fst::StdVectorFst const& network) {
  std::vector<bool> final(static_cast<std::size_t>(network.NumStates()));
  for (std::size_t s = 0; s < final.size(); ++s) {
    // In the tropical semiring Zero marks a non-final state, so every other weight makes the state
    // final.
    final[s] = network.Final(static_cast<fst::StdArc::StateId>(s)) != fst::StdArc::Weight::Zero();
  }
  return final;
}

}  // namespace

RuleFacade::RuleFacade(std::string name, AttributeList attributes, BitsetRow bitset,
                       std::shared_ptr<fst::StdVectorFst> network, StateLists lists)
    : RuleBaseFacade(2, std::move(name), std::move(attributes), std::move(bitset)),
      network_(std::make_shared<qor::afst::AFst>(std::move(network))),
      lists_(std::move(lists)),
      final_(final_states(*network_->network())),
      top_level_id_(lists_.steps.empty() ? label::ANYTK : lists_.steps.front().input) {}

std::shared_ptr<MatcherInterface> RuleFacade::get_matcher() { return make_matcher(this); }

bool RuleFacade::has_top_level_id() const { return top_level_id_ != label::ANYTK; }

bool RuleFacade::contains_top_level_id(unsigned const& label) const {
  // Without a first-step label, any label with none of the label::CNCPT bits set counts; otherwise
  // only that exact label counts.
  if (top_level_id_ == label::ANYTK) return (label & label::CNCPT) == 0;
  return label == top_level_id_;
}

}  // namespace forward
}  // namespace matcher
}  // namespace qor
