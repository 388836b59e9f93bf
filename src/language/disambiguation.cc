/*
 * Narrows the readings of tokens. auto_disambiguate keeps, for tokens flagged as compounds, only
 * readings with ever fewer components. disambiguate scores each reading of a token with two or
 * more readings on the postagger network and keeps the top-weighted ones. An Engine is built once
 * per document from the network's symbol tables and reset per sentence. For each reading it walks
 * the network depth-first with an explicit stack: literal arcs match the reading's part of speech
 * code point by code point, epsilon arcs move without input, and context arcs run nested walks
 * over a neighbouring token. A path ending in a final state yields the sum of the "#" scores on
 * it, and the first such sum becomes the reading's weight.
 */
#include "language/disambiguation.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include <fst/vector-fst.h>

#include "afst/afst.h"
#include "document/blackboard.h"
#include "document/sentence_lookup.h"
#include "foundation/exception.h"
#include "foundation/utf8.h"
#include "language/lookup_chain.h"
#include "language/reading_import.h"
#include "language/tokenizer.h"

namespace qor {
namespace {

constexpr std::int32_t kNoOutput = -1;

// Keeps each reading that has fewer components than the last one kept.
void prune_compound_readings(Token& token) {
  auto& readings = token.morph_data;
  if (readings.empty()) return;
  // With component counts 3, 2, 2, 1, 3, the readings with 3, 2 and 1 are kept: each later one
  // must undercut the last one kept, not the first.
  std::size_t reference = readings.front().components.size();
  for (auto it = std::next(readings.begin()); it != readings.end();) {
    if (it->components.size() < reference) {
      reference = it->components.size();
      ++it;
    } else {
      it = readings.erase(it);
    }
  }
}

void prune_tokens(zentak::common::RawPtrList<Annotation>& members) {
  for (Annotation& member : members) {
    if (member.type != Annotation::kToken) continue;
    auto& token = static_cast<Token&>(member);
    if (token.flags & kCompoundReadingFlag) prune_compound_readings(token);
  }
}

// The first code point of `text`; none when it is empty or not UTF-8.
std::uint32_t first_code_point(std::string const& text) {
  // The sentinel lies above every Unicode code point, so it equals no decoded character.
  constexpr std::uint32_t kNone = 0xFFFFFFFF;
  if (text.empty()) return kNone;
  char const* position = text.data();
  try {
    return string::unicode::next(position, text.data() + text.size());
  } catch (std::exception const&) {
    return kNone;
  }
}

}  // namespace

bool auto_disambiguate(Blackboard& blackboard) {
  prune_tokens(*blackboard.annotations);
  for (Annotation& annotation : *blackboard.annotations) {
    if (annotation.type == Annotation::kSentence) {
      prune_tokens(static_cast<Sentence&>(annotation).annotations);
    }
  }
  return true;
}

bool disambiguate(Blackboard& blackboard) {
  if (blackboard.morph_data == nullptr || blackboard.morph_data->postagger == nullptr) return true;
  disambiguation::Engine engine(*blackboard.morph_data);
  for (Annotation& annotation : *blackboard.annotations) {
    if (annotation.type != Annotation::kSentence) continue;
    auto const& members = static_cast<Sentence&>(annotation).annotations;
    engine.reset(members);
    for (RawPtrIterator it = members.begin(); it != members.end(); ++it) {
      if (it->type != Annotation::kToken || static_cast<Token&>(*it).morph_data.size() < 2) continue;
      engine(it);
      engine.remove_irrelevant(it);
    }
  }
  return true;
}

namespace disambiguation {

Engine::Engine(core::MorphData const& morph_data)
    : morph_data_(morph_data), network_(*morph_data.postagger->network()) {
  for (std::string const& symbol : morph_data.postagger->input_symbols()) {
    InputSymbol input;
    input.first = first_code_point(symbol);
    // A context symbol is a sign, a kind letter and a digit, then, from the fifth byte, an
    // optional name: "-m2_Pl" looks two tokens back for the property or feature "Pl".
    input.epsilon = symbol == "eps" || symbol == "EPS";
    if (symbol.size() >= 3 && (symbol[0] == '+' || symbol[0] == '-') && symbol[2] >= '0' &&
        symbol[2] <= '9') {
      input.context = true;
      input.offset = symbol[0] == '+' ? symbol[2] - '0' : '0' - symbol[2];
      input.kind = symbol[1];
      input.short_name = symbol.size() < 4;
      if (!input.short_name) input.name = symbol.substr(4);
    }
    inputs_.push_back(std::move(input));
  }
  for (std::string const& symbol : morph_data.postagger->output_symbols()) {
    // Output labels index both vectors; "#0.5" gives a score of 0.5, and other symbols count
    // nothing.
    bool const scored = !symbol.empty() && symbol[0] == '#';
    output_has_score_.push_back(scored);
    output_scores_.push_back(scored ? std::strtod(symbol.c_str() + 1, nullptr) : 0.0);
  }
  stack_.reserve(50);
}

void Engine::reset(zentak::common::RawPtrList<Annotation> const& members) {
  stack_.clear();
  scores_.clear();
  // The sentence's list is kept for context arcs, so reset must come before the walks of that
  // sentence's tokens.
  members_ = &members;
}

void Engine::operator()(RawPtrIterator token) {
  token_ = token;
  for (MorphData& reading : static_cast<Token&>(*token).morph_data) {
    if (network_.Start() == fst::kNoStateId) return;
    stack_.clear();
    scores_.clear();
    Input input{reading.pos.data(), reading.pos.data() + reading.pos.size(), reading.pos.data()};
    push(network_.Start(), input.position, kNoOutput);
    while (!stack_.empty()) step(input);
    // Only the first path to finish sets the weight; with none, the reading keeps the weight it
    // had.
    if (!scores_.empty()) reading.weight = scores_.front();
  }
}

void Engine::remove_irrelevant(RawPtrIterator token) {
  auto& readings = static_cast<Token&>(*token).morph_data;
  if (readings.empty()) return;
  double highest = readings.front().weight;
  for (MorphData const& reading : readings) highest = std::max(highest, reading.weight);
  readings.remove_if([&](MorphData const& reading) { return reading.weight < highest; });
}

void Engine::push(std::int32_t state, char const* position, std::int32_t output) {
  if (stack_.size() >= kMaxDepth) {
    throw Exception("The postagger walk is deeper than " + std::to_string(kMaxDepth) +
                    " states: check the postagger file for cycles.");
  }
  // The stored position is the one before the arc that led here; a negative state gets no arcs and
  // is popped at once.
  stack_.push_back(Item{state, 0, state >= 0 ? network_.NumArcs(state) : 0, position, output});
}

void Engine::pop(Input& input) {
  // Restoring the saved position lets the parent's next arc start from the same character, which
  // is what makes the walk backtrack.
  input.position = stack_.back().position;
  stack_.pop_back();
}

void Engine::step(Input& input) {
  Item const& top = stack_.back();
  if (top.state < 0 || top.next_arc >= top.arc_count) {
    pop(input);
    return;
  }
  fst::ArcIterator<fst::StdVectorFst> arcs(network_, top.state);
  arcs.Seek(top.next_arc);
  check(stack_.size() - 1, arcs.Value(), input);
}

void Engine::check(std::size_t item, fst::StdArc const& arc, Input& input) {
  // The arc counter advances first and by index, because a push below may grow stack_ and
  // invalidate references into it, and the arc must not be tried again.
  ++stack_[item].next_arc;
  if (arc.ilabel < 0 || static_cast<std::size_t>(arc.ilabel) >= inputs_.size()) return;
  InputSymbol const& symbol = inputs_[arc.ilabel];
  bool const exhausted = input.position == input.end;
  char const* after = input.position;
  std::uint32_t const next = exhausted ? 0 : string::unicode::next(after, input.end);

  if (!exhausted && symbol.first == next) {
    // A final state counts when the reading is used up or the matched character is "-": for
    // "Nn-Std", a final state reached by "Nn-" already scores.
    if (is_final(arc.nextstate) && (after == input.end || next == '-')) collect_result(arc.olabel);
    push(arc.nextstate, input.position, arc.olabel);
    input.position = after;
    return;
  }
  if (symbol.epsilon) {
    if (is_final(arc.nextstate) || (!exhausted && next == '-')) {
      if (exhausted) {
        std::cerr << "Warning, Check the Postagger file for strange constructions." << std::endl;
        return;
      }
      if (after == input.end) collect_result(arc.olabel);
    }
    // Epsilon arcs consume nothing, so the new state starts at the same position.
    push(arc.nextstate, input.position, arc.olabel);
    return;
  }
  if (symbol.context) {
    if (!exhausted && next == '-') return;
    match(symbol.offset, arc, symbol);
  }
}

void Engine::match(int offset, fst::StdArc const& arc, InputSymbol const& symbol) {
  RawPtrIterator position = token_;
  // The offset counts tokens from the current one; a non-token or a markup token there matches
  // nothing.
  Annotation* const found = move_to_token(*members_, position, offset);
  if (found == nullptr || found->type != Annotation::kToken) return;
  auto const& context = static_cast<Token const&>(*found);
  if (context.flags & token_flags::kMarkup) return;
  std::size_t const size = stack_.size();
  // Each nested walk uses its own Input and stops once the stack is back to its size before the
  // push, leaving the outer reading's position untouched.
  auto walk_text = [&](std::string const& text) {
    Input input{text.data(), text.data() + text.size(), text.data()};
    push(arc.nextstate, input.position, arc.olabel);
    continue_matching(size, input);
  };
  auto enter = [&]() {
    if (is_final(arc.nextstate)) collect_result(arc.olabel);
    Input input{nullptr, nullptr, nullptr};
    push(arc.nextstate, nullptr, arc.olabel);
    continue_matching(size, input);
  };
  switch (symbol.kind) {
    case 'p':
      for (MorphData const& reading : context.morph_data) walk_text(reading.pos);
      break;
    case 's':
      for (MorphData const& reading : context.morph_data) walk_text(reading.stem);
      break;
    case 'm':
      if (symbol.short_name) throw std::out_of_range("postagger property symbol without a name");
      if (context.properties.count(symbol.name) != 0) {
        enter();
      } else {
        // When the property is missing, each reading carrying the feature enters the arc once, so
        // several readings give several walks.
        for (MorphData const& reading : context.morph_data) {
          if (std::find(reading.features.begin(), reading.features.end(), symbol.name) !=
              reading.features.end()) {
            enter();
          }
        }
      }
      break;
    default:
      break;
  }
}

void Engine::continue_matching(std::size_t size, Input& input) {
  // Steps run only while the stack is above size, so items of the outer walk are not touched.
  input.position = input.begin;
  while (stack_.size() > size) step(input);
}

bool Engine::is_final(std::int32_t state) const {
  return state >= 0 && morph_data_.postagger->is_final(state);
}

void Engine::collect_result(std::int32_t output) {
  double sum = 0.0;
  auto add = [&](std::int32_t label) {
    if (label >= 0 && static_cast<std::size_t>(label) < output_scores_.size() &&
        output_has_score_[label]) {
      sum += output_scores_[label];
    }
  };
  // The path's score adds the outputs of every item on the stack and the final arc's: with "#0.5"
  // and "#1.5" on the path and an unscored last arc, it is 2.0; kNoOutput (-1) adds nothing.
  for (Item const& item : stack_) add(item.output);
  add(output);
  scores_.push_back(sum);
}

}  // namespace disambiguation
}  // namespace qor
