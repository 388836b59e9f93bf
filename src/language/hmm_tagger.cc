/*
 * Decodes each sentence with Viterbi over a first-order model. engine::tag feeds the sentence's
 * non-markup tokens into a reused CalculatePermutation, which keeps, for every candidate part of
 * speech of each token, the best log score and the predecessor that gave it. At each chain cut,
 * apply_viterbi_algo traces back from the best end state and prunes every token's readings to the
 * chosen part of speech. The model is fetched from the blackboard's language module on every call,
 * and the engine is made on first use and kept on the blackboard.
 */
#include "language/hmm_tagger.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#include "document/blackboard.h"
#include "document/token_predicates.h"
#include "foundation/pos_table.h"
#include "language/language_module.h"
#include "language/tokenizer.h"

namespace qor {
namespace core {
namespace hmm {
namespace {

constexpr double kImpossible = -std::numeric_limits<double>::infinity();
// A chain is decoded at punctuation once it has this many tokens, and in
// any case at the longer length.
constexpr std::size_t kChainAtPunctuation = 30;
constexpr std::size_t kLongestChain = 50;

Resource const* resource_of(Blackboard const& blackboard) {
  LanguageModule const* module = blackboard.language_module.get();
  return module != nullptr && module->data != nullptr ? &module->data->hmm : nullptr;
}

void add_default_reading(Token& token) { token.morph_data.emplace_back("Nn-Std", token.literal, 1.0); }

// Keeps the readings of `pos_id`; among them, a later reading of the first
// one's stem is merged into the first (its missing features appended).
void keep_state(Token& token, std::uint32_t pos_id) {
  auto& readings = token.morph_data;
  readings.remove_if([&](qor::MorphData const& reading) { return reading.pos_id != pos_id; });
  if (readings.size() < 2) return;
  qor::MorphData& first = readings.front();
  // erase returns the following iterator, so the loop advances only when nothing is erased;
  // features new to the first reading are appended once each, in the order they are met.
  for (auto it = std::next(readings.begin()); it != readings.end();) {
    if (it->stem != first.stem) {
      ++it;
      continue;
    }
    for (std::string const& feature : it->features) {
      if (std::find(first.features.begin(), first.features.end(), feature) == first.features.end()) {
        first.features.push_back(feature);
      }
    }
    it = readings.erase(it);
  }
}

}  // namespace

EngineInterface::~EngineInterface() = default;

namespace detail {

PosData* viterbi_element::find(std::uint32_t pos_id) {
  // Binary search relies on states staying sorted by id; get and add insert at the lower_bound
  // position to keep that order.
  auto const it = std::lower_bound(states.begin(), states.end(), pos_id,
                                   [](auto const& entry, std::uint32_t id) { return entry.first < id; });
  return it != states.end() && it->first == pos_id ? &it->second : nullptr;
}

PosData& viterbi_element::get(std::uint32_t pos_id) {
  auto it = std::lower_bound(states.begin(), states.end(), pos_id,
                             [](auto const& entry, std::uint32_t id) { return entry.first < id; });
  if (it == states.end() || it->first != pos_id) {
    // A missing predecessor state gets log 0 (minus infinity), so every path through it scores
    // minus infinity.
    it = states.insert(it, {pos_id, PosData{0, kImpossible}});
  }
  return it->second;
}

void viterbi_element::add(std::uint32_t pos_id, std::uint32_t previous, double score) {
  auto const it = std::lower_bound(states.begin(), states.end(), pos_id,
                                   [](auto const& entry, std::uint32_t id) { return entry.first < id; });
  // No duplicate check is made here; add_token calls find first.
  states.insert(it, {pos_id, PosData{previous, score}});
}

double CalculatePermutation::log_probability(float p) const {
  return p > 0.0f ? std::log(static_cast<double>(p)) : kImpossible;
}

double CalculatePermutation::emission(Token const& token, qor::MorphData const& reading) {
  auto const& table = resource_->emission;
  // Example: literal "cat" with pos "Nn-Std" looks up "cat^^Nn-Std", then "dummy^^Nn-Std", and
  // otherwise uses floor 1e-13, whose log is about -29.9.
  key_.assign(token.literal).append("^^").append(reading.pos);
  auto found = table.find(key_);
  if (found == table.end()) {
    key_.assign("dummy^^").append(reading.pos);
    found = table.find(key_);
  }
  return log_probability(found != table.end() ? found->second : resource_->floor);
}

double CalculatePermutation::start(std::uint32_t pos_id) const {
  auto const found = resource_->start.find(pos_id);
  return log_probability(found != resource_->start.end() ? found->second : resource_->floor);
}

double CalculatePermutation::transition(std::uint32_t from, std::uint32_t to) const {
  auto const found = resource_->transition.find(make_transition_id(from, to));
  return log_probability(found != resource_->transition.end() ? found->second : resource_->floor);
}

void CalculatePermutation::add_token(Token* token) {
  // Elements past size_ are reused; a new one is made only when the chain is longer than any chain
  // before it.
  if (size_ == elements_.size()) elements_.emplace_back();
  viterbi_element& current = elements_[size_];
  current.token = token;
  current.states.clear();
  ++size_;
  // At a chain start the score is start plus emission; when two readings share a part of speech,
  // the first reading's emission is kept.
  if (size_ == 1) {
    for (qor::MorphData const& reading : token->morph_data) {
      if (current.find(reading.pos_id) == nullptr) {
        current.add(reading.pos_id, 0, start(reading.pos_id) + emission(*token, reading));
      }
    }
    return;
  }
  viterbi_element& previous = elements_[size_ - 2];
  if (token->morph_data.empty()) add_default_reading(*token);
  // The previous token's added default reading has no state in the previous element, so get
  // inserts one at minus infinity.
  if (previous.token->morph_data.empty()) add_default_reading(*previous.token);
  emissions_.clear();
  for (qor::MorphData const& reading : token->morph_data) emissions_.push_back(emission(*token, reading));
  for (qor::MorphData const& before : previous.token->morph_data) {
    double const prior = previous.get(before.pos_id).score;
    auto emission = emissions_.begin();
    for (qor::MorphData const& reading : token->morph_data) {
      // Example: prior -1, transition -2 and emission -3 give -6; with >=, an equal score from a
      // later predecessor replaces the stored one.
      double const score = transition(before.pos_id, reading.pos_id) + prior + *emission++;
      PosData* const entry = current.find(reading.pos_id);
      if (entry == nullptr) {
        current.add(reading.pos_id, before.pos_id, score);
      } else if (score >= entry->score) {
        *entry = PosData{before.pos_id, score};
      }
    }
  }
}

void CalculatePermutation::apply_viterbi_algo() {
  if (size_ == 0) return;
  path_.assign(size_, 0);
  auto const& last = elements_[size_ - 1].states;
  // When the last element has no states, path_ keeps 0 there.
  if (!last.empty()) {
    double best = kImpossible;
    for (auto const& entry : last) best = std::max(best, entry.second.score);
    for (auto const& entry : last) {
      if (entry.second.score == best) {
        path_[size_ - 1] = entry.first;
        break;
      }
    }
  }
  // i-- > 0 runs i from size_ - 2 down to 0 without unsigned wraparound; each step reads the
  // predecessor stored in element i + 1.
  for (std::size_t i = size_ - 1; i-- > 0;) path_[i] = elements_[i + 1].get(path_[i + 1]).previous;
  for (std::size_t i = 0; i < size_; ++i) keep_state(*elements_[i].token, path_[i]);
  // Setting size_ to 0 empties the lattice but keeps its storage for the next chain.
  size_ = 0;
}

void print(CalculatePermutation const& lattice) {
  std::cout << "[HMM][RESULTS]\n";
  for (std::size_t i = 0; i < lattice.size(); ++i) {
    viterbi_element const& element = lattice.element(i);
    std::cout << "  " << element.token->literal << " [";
    for (qor::MorphData const& reading : element.token->morph_data) std::cout << reading.pos << ",";
    std::cout << "]\n";
    for (auto const& [pos_id, data] : element.states) {
      std::cout << "   -- posid=0x" << std::hex << data.previous << std::dec << ":"
                << language::pos_table::str(pos_id) << ":" << std::exp(data.score) << "\n";
    }
  }
}

void engine::tag(Resource const& resource, Sentence& sentence) {
  lattice_.set_resource(&resource);
  std::size_t chain = 0;
  for (Annotation& member : sentence.annotations) {
    if (member.type != Annotation::kToken) continue;
    auto& token = static_cast<Token&>(member);
    // Markup tokens do not join the chain, so their readings are left untouched.
    if (token.flags & token_flags::kMarkup) continue;
    lattice_.add_token(&token);
    ++chain;
    // Example: a punctuation token at chain position 30 or later ends the chain, and otherwise
    // position 50 does; the token after it starts a new chain scored with start probabilities.
    if ((chain >= kChainAtPunctuation && has_pos(&token, pos_roots::kPunct)) ||
        chain == kLongestChain) {
      lattice_.apply_viterbi_algo();
      chain = 0;
    }
  }
  // Decodes the tail after the last cut; an empty lattice returns at once.
  lattice_.apply_viterbi_algo();
}

void engine::execute(Blackboard& blackboard, AnnotationCollection& collection) {
  Resource const* resource = resource_of(blackboard);
  if (resource == nullptr) return;
  for (Annotation& annotation : collection) {
    if (annotation.type == Annotation::kSentence) tag(*resource, static_cast<Sentence&>(annotation));
  }
}

void engine::execute_sentence(Blackboard& blackboard, Sentence& sentence) {
  Resource const* resource = resource_of(blackboard);
  if (resource != nullptr) tag(*resource, sentence);
}

}  // namespace detail

namespace agent {
std::shared_ptr<EngineInterface> create(Blackboard&) { return std::make_shared<detail::engine>(); }
}  // namespace agent

EngineInterface& get_store(Blackboard& blackboard) {
  // The engine is made lazily and stays on the blackboard, so its lattice storage is reused by
  // later calls.
  if (blackboard.hmm_store == nullptr) blackboard.hmm_store = agent::create(blackboard);
  return *blackboard.hmm_store;
}

bool can_execute(Blackboard const& blackboard) {
  Resource const* resource = resource_of(blackboard);
  // A model that was loaded as empty, with tagging off, has no emission entries and so makes this
  // false.
  return resource != nullptr && !resource->emission.empty();
}

bool execute(Blackboard& blackboard) {
  get_store(blackboard).execute(blackboard, *blackboard.annotations);
  return true;
}

void sentence(Blackboard& blackboard, Sentence& sentence) {
  get_store(blackboard).execute_sentence(blackboard, sentence);
}

}  // namespace hmm
}  // namespace core
}  // namespace qor
