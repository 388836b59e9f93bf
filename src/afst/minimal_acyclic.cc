/*
 * Builds a minimal acyclic automaton from words given in sorted order and turns it into an OpenFst
 * transducer. add keeps path_, the open states along the last word, and freeze_beyond registers
 * the states past the shared prefix before the next word extends it. The register is an
 * open-addressing table of state ids in slots_, with each id's hash in hashes_. finish registers
 * what is left, and to_vector_fst numbers the reachable states breadth-first, folding epsilon arcs
 * into them.
 */
#include "afst/minimal_acyclic.h"

#include <algorithm>
#include <stdexcept>

#include <fst/vector-fst.h>

#include "afst/network_algorithms.h"

namespace qor {
namespace afst {

namespace {

// Marks a free register slot, an open arc target and a state not yet numbered; no real state id
// may equal it.
constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

std::uint64_t mix(std::uint64_t hash, std::uint64_t value) {
  hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
  return hash * 0xFF51AFD7ED558CCDull;
}

}  // namespace

// path_ starts with only the open start state; slots_ stays a power of two, so that hash & mask
// picks a slot.
MinimalAcyclicBuilder::MinimalAcyclicBuilder() : path_(1), slots_(1024, kEmpty) {}

MinimalAcyclicBuilder::~MinimalAcyclicBuilder() = default;

void MinimalAcyclicBuilder::add(std::vector<std::uint64_t> const& word, std::uint32_t final_kind) {
  if (final_kind == 0) throw std::invalid_argument("a word needs a final kind");
  std::size_t const previous_length = path_.size() - 1;
  std::size_t common = 0;
  // Counts the labels shared with the previous word, read from the last arc of each open state;
  // after [a,b], adding [a,c] gives common 1, so only the state after b is frozen and c is added
  // at depth 1.
  while (common < word.size() && common < previous_length &&
         path_[common].arcs.back().first == word[common]) {
    ++common;
  }
  if (any_word_) {
    bool const same = common == word.size() && common == previous_length;
    if (same) {
      if (path_[common].final_kind == final_kind) return;
      throw std::invalid_argument("the same word with two final kinds");
    }
    // After the shared prefix the new word must continue with a greater label
    // than the previous one; a word that stops there is a prefix of the
    // previous one and came too late.
    if (common == word.size() ||
        (common < previous_length && word[common] < path_[common].arcs.back().first)) {
      throw std::invalid_argument("words out of order");
    }
  }
  any_word_ = true;
  freeze_beyond(common);
  path_.resize(word.size() + 1);
  for (std::size_t i = common; i < word.size(); ++i) {
    path_[i].arcs.emplace_back(word[i], kEmpty);
    // These states may still hold the arcs and final kind of an earlier, longer word, so each one
    // is reset.
    path_[i + 1].arcs.clear();
    path_[i + 1].final_kind = 0;
  }
  path_[word.size()].final_kind = final_kind;
}

void MinimalAcyclicBuilder::freeze_beyond(std::size_t depth) {
  // Runs from the deepest state up, so each child's registered id is written into its parent's
  // open arc before the parent is hashed.
  for (std::size_t i = path_.size() - 1; i > depth; --i) {
    path_[i - 1].arcs.back().second = register_state(path_[i]);
  }
  path_.resize(depth + 1);
}

MinimalAcyclic MinimalAcyclicBuilder::finish() && {
  // The start state is registered last because every other state hangs below it; with no words it
  // has no arcs and is not final.
  freeze_beyond(0);
  result_.start = register_state(path_[0]);
  slots_.clear();
  slots_.shrink_to_fit();
  hashes_.clear();
  hashes_.shrink_to_fit();
  return std::move(result_);
}

std::uint64_t MinimalAcyclicBuilder::hash_of(OpenState const& state) const {
  std::uint64_t hash = mix(0, state.final_kind);
  for (auto const& [label, target] : state.arcs) hash = mix(mix(hash, label), target);
  return hash;
}

bool MinimalAcyclicBuilder::equals(std::uint32_t id, OpenState const& state) const {
  MinimalAcyclic::State const& stored = result_.states[id];
  if (stored.final_kind != state.final_kind || stored.arc_count != state.arcs.size()) return false;
  for (std::uint32_t i = 0; i < stored.arc_count; ++i) {
    if (result_.labels[stored.first_arc + i] != state.arcs[i].first ||
        result_.targets[stored.first_arc + i] != state.arcs[i].second) {
      return false;
    }
  }
  return true;
}

std::uint32_t MinimalAcyclicBuilder::register_state(OpenState const& state) {
  std::uint64_t const hash = hash_of(state);
  std::size_t const mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  for (; slots_[slot] != kEmpty; slot = (slot + 1) & mask) {
    // The stored hashes are compared first, so equals runs only on likely matches.
    if (hashes_[slots_[slot]] == hash && equals(slots_[slot], state)) return slots_[slot];
  }
  auto const id = static_cast<std::uint32_t>(result_.states.size());
  if (id == kEmpty) throw std::length_error("too many states for a lexicon network");
  MinimalAcyclic::State stored;
  stored.first_arc = static_cast<std::uint32_t>(result_.labels.size());
  stored.arc_count = static_cast<std::uint32_t>(state.arcs.size());
  stored.final_kind = state.final_kind;
  for (auto const& [label, target] : state.arcs) {
    result_.labels.push_back(label);
    result_.targets.push_back(target);
  }
  result_.states.push_back(stored);
  hashes_.push_back(hash);
  slots_[slot] = id;
  // Keeping the table at most half full means the probe loop always reaches an empty slot.
  if (2 * result_.states.size() > slots_.size()) grow_register();
  return id;
}

void MinimalAcyclicBuilder::grow_register() {
  std::vector<std::uint32_t> slots(slots_.size() * 2, kEmpty);
  std::size_t const mask = slots.size() - 1;
  for (std::uint32_t const id : slots_) {
    if (id == kEmpty) continue;
    std::size_t slot = hashes_[id] & mask;
    while (slots[slot] != kEmpty) slot = (slot + 1) & mask;
    slots[slot] = id;
  }
  slots_.swap(slots);
}

void to_vector_fst(MinimalAcyclic const& automaton, std::uint64_t epsilon,
                   fst::StdVectorFst* out) {
  using fst::StdArc;
  std::size_t const count = automaton.states.size();
  // Maps an automaton state to its output state; it stays kEmpty until reach meets the state as
  // the start or through a non-epsilon arc.
  std::vector<std::uint32_t> number(count, kEmpty);
  std::vector<std::uint32_t> order;  // registered states in output order
  order.reserve(count);
  auto const reach = [&](std::uint32_t state) {
    if (number[state] != kEmpty) return number[state];
    number[state] = static_cast<std::uint32_t>(order.size());
    order.push_back(state);
    return number[state];
  };

  out->DeleteStates();
  out->ReserveStates(static_cast<int>(count));
  // The start is added first and reached first, so it becomes output state 0.
  out->SetStart(out->AddState());
  reach(automaton.start);
  std::vector<std::uint32_t> closure;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> arcs;
  for (std::size_t next = 0; next < order.size(); ++next) {
    // The state itself and the states its epsilon arcs reach, each once.
    closure.assign(1, order[next]);
    arcs.clear();
    bool final = false;
    for (std::size_t i = 0; i < closure.size(); ++i) {
      MinimalAcyclic::State const& state = automaton.states[closure[i]];
      final = final || state.final_kind != 0;
      for (std::uint32_t a = state.first_arc; a < state.first_arc + state.arc_count; ++a) {
        if (automaton.labels[a] != epsilon) {
          arcs.emplace_back(automaton.labels[a], automaton.targets[a]);
        } else if (std::find(closure.begin(), closure.end(), automaton.targets[a]) ==
                   closure.end()) {
          closure.push_back(automaton.targets[a]);
        }
      }
    }
    // Arcs gathered from several states may repeat, so they are sorted and duplicates are dropped;
    // the arcs of one state are kept as stored.
    if (closure.size() > 1) {
      std::sort(arcs.begin(), arcs.end());
      arcs.erase(std::unique(arcs.begin(), arcs.end()), arcs.end());
    }
    auto const from = static_cast<int>(next);
    if (final) out->SetFinal(from, StdArc::Weight::One());
    for (auto const& [label, target] : arcs) {
      std::uint32_t const to = reach(target);
      while (out->NumStates() <= static_cast<int>(to)) out->AddState();
      out->AddArc(from, StdArc(static_cast<int>(input_of(label)), static_cast<int>(output_of(label)),
                               StdArc::Weight::One(), static_cast<int>(to)));
    }
  }
  sort_by_input_label(out);
}

}  // namespace afst
}  // namespace qor
