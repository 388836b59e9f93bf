/*
 * Turns an OpenFst network into flat arrays (EncoderNetwork) and walks them over one token
 * (TokenEncoder) to collect the ids the token matches. The constructor decodes each distinct input
 * symbol once into a Label and stores each state's arcs with the other arcs first and the
 * character arcs after them, sorted by code point. TokenEncoder, an IntrusiveMatcher, starts at
 * the network's start state: enter picks the arcs a state may take next, check decides per arc
 * whether and with which input the walk goes on, and emit records ids. encode gathers the ids into
 * the token, sorted, and adds them to the sentence's set when a sentence is given.
 */
#include "matching/token_encoder.h"

#include <fst/vector-fst.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "format/encoder_markers.h"
#include "format/label_kinds.h"
#include "foundation/char_class.h"
#include "foundation/utf8.h"

namespace qor {
namespace idstrm {
namespace {

using Kind = EncoderNetwork::Kind;

// The id of an U+EF00 symbol: decimal digits that fit 32 bits, else 0.
uint32_t parse_id(char const* begin, char const* end) {
  // An empty digit run yields 0, the same value as an unreadable one.
  if (begin == end) return 0;
  uint64_t value = 0;
  for (char const* p = begin; p != end; ++p) {
    if (*p < '0' || *p > '9') return 0;
    value = value * 10 + static_cast<uint64_t>(*p - '0');
    // Checked after every digit: the value is at most 4294967295 before the step, so value * 10 +
    // 9 cannot overflow 64 bits; "4294967296" returns 0.
    if (value > std::numeric_limits<uint32_t>::max()) return 0;
  }
  return static_cast<uint32_t>(value);
}

void require_symbol(fst::SymbolTable const* table, int64_t key, char const* side) {
  // A network without a symbol table fails on its first arc.
  if (table == nullptr || !table->Member(key)) {
    throw std::out_of_range(std::string("token encoder: an arc's ") + side + " label " +
                            std::to_string(key) + " has no symbol");
  }
}

// Iterative three-colour depth-first search for a state that reaches itself.
bool has_cycle(fst::StdVectorFst const& network) {
  auto const states = static_cast<size_t>(network.NumStates());
  enum : uint8_t { kNew, kOpen, kDone };
  std::vector<uint8_t> colour(states, kNew);
  std::vector<std::pair<int32_t, size_t>> path;  // state, next arc
  // kOpen marks the states on the current path; an arc to one of them closes a cycle, while kDone
  // states were searched fully and found none.
  for (size_t root = 0; root < states; ++root) {
    if (colour[root] != kNew) continue;
    colour[root] = kOpen;
    path.emplace_back(static_cast<int32_t>(root), 0);
    while (!path.empty()) {
      // These references into path.back() are not used after the emplace_back below, which may
      // reallocate.
      auto& [state, next] = path.back();
      if (next == network.NumArcs(state)) {
        colour[static_cast<size_t>(state)] = kDone;
        path.pop_back();
        continue;
      }
      fst::ArcIterator<fst::StdVectorFst> arcs(network, state);
      // The iterator is rebuilt and sought each step; next++ moves the frame's cursor so the state
      // resumes at its following arc.
      arcs.Seek(next++);
      auto const target = static_cast<size_t>(arcs.Value().nextstate);
      // A self-loop counts: the state is still kOpen when its own arc is seen.
      if (colour[target] == kOpen) return true;
      if (colour[target] == kNew) {
        colour[target] = kOpen;
        path.emplace_back(static_cast<int32_t>(target), 0);
      }
    }
  }
  return false;
}

// The text `text` as input, at its start.
afst::TextInput over(std::string const& text) {
  // The input points into `text`, which must outlive the walk; the strings passed here belong to
  // the token.
  return afst::TextInput{text.data(), text.data() + text.size(), text.data()};
}

// An input with nothing left to read, for arcs that lead on without a text.
afst::TextInput nothing_left() {
  // Static storage keeps the pointers valid after return; current equals end, so the next arc sees
  // the text read through.
  static char const kDummy[] = "dummy";
  char const* const end = kDummy + sizeof kDummy - 1;
  return afst::TextInput{kDummy, end, end};
}

}  // namespace

EncoderNetwork::Label EncoderNetwork::decode(std::string const& symbol) {
  // The label stays kNever for an empty symbol, a marker not handled below, or a position-class or
  // length marker with nothing after it.
  Label label{Kind::kNever, 0, 0, std::string()};
  if (symbol.empty()) return label;
  if (symbol == "??") {
    label.kind = Kind::kAny;
    return label;
  }
  char const* rest = symbol.data();
  char const* const end = rest + symbol.size();
  // next advances rest past the first code point, so the cases below read what follows the marker.
  uint32_t const first = string::unicode::next(rest, end);
  if (first >= encoder_marker::kFirst && first <= encoder_marker::kLast) {
    switch (first) {
      case encoder_marker::kId:
        label.kind = Kind::kEmit;
        label.value = parse_id(rest, end);
        break;
      case encoder_marker::kLiteral:
        label.kind = Kind::kLiteral;
        break;
      case encoder_marker::kStem:
        label.kind = Kind::kStem;
        break;
      case encoder_marker::kPosText:
        label.kind = Kind::kPos;
        break;
      case encoder_marker::kProperty:
        label.kind = Kind::kProperty;
        label.text.assign(rest, end);
        break;
      case encoder_marker::kComponent:
        label.kind = Kind::kComponents;
        break;
      case encoder_marker::kHead:
        label.kind = Kind::kHead;
        break;
      case encoder_marker::kEndOfText:
        label.kind = Kind::kEndOfText;
        break;
      case encoder_marker::kPosClass:
        if (rest == end) break;
        label.kind = Kind::kPosClass;
        label.value = string::unicode::next(rest, end);
        break;
      case encoder_marker::kLength:
        if (rest == end) break;
        label.kind = Kind::kLength;
        label.value = string::unicode::next(rest, end);
        // One code point after the marker gives an exact length (high equals value); two give an
        // inclusive range.
        label.high = rest == end ? label.value : string::unicode::next(rest, end);
        break;
    }
    return label;
  }
  // A lone ":" falls through to a plain character; ":x" keeps the whole symbol, colon included, as
  // the class text.
  if (first == ':' && rest != end) {
    label.kind = Kind::kClass;
    label.text = symbol;
    return label;
  }
  // Only the first code point counts: a symbol "ab" becomes the character 'a'.
  label.kind = Kind::kCharacter;
  label.value = first;
  return label;
}

EncoderNetwork::EncoderNetwork(fst::StdVectorFst const& network) {
  auto const states = static_cast<size_t>(network.NumStates());
  // Without a start state start_ keeps its default value.
  if (network.Start() != fst::kNoStateId) start_ = static_cast<int32_t>(network.Start());
  cyclic_ = has_cycle(network);
  fst::SymbolTable const* const inputs = network.InputSymbols();
  fst::SymbolTable const* const outputs = network.OutputSymbols();
  // Each distinct input label is decoded once; all its arcs share one entry of labels_.
  std::unordered_map<int64_t, uint32_t> decoded;  // input label -> index in labels_
  states_.reserve(states + 1);
  std::vector<Arc> characters;
  for (size_t s = 0; s < states; ++s) {
    State state{static_cast<uint32_t>(arcs_.size()), 0, false};
    characters.clear();
    for (fst::ArcIterator<fst::StdVectorFst> it(network, static_cast<int32_t>(s)); !it.Done();
         it.Next()) {
      fst::StdArc const& arc = it.Value();
      // Output labels are only checked for a symbol; their values are not stored.
      require_symbol(outputs, arc.olabel, "output");
      auto known = decoded.find(arc.ilabel);
      if (known == decoded.end()) {
        require_symbol(inputs, arc.ilabel, "input");
        labels_.push_back(decode(inputs->Find(arc.ilabel)));
        known = decoded.emplace(arc.ilabel, static_cast<uint32_t>(labels_.size() - 1)).first;
      }
      Label const& label = labels_[known->second];
      // The character field holds label.value; only character arcs are searched by it.
      Arc const decoded_arc{known->second, static_cast<int32_t>(arc.nextstate), label.value};
      if (label.kind == Kind::kCharacter) {
        characters.push_back(decoded_arc);
      } else {
        arcs_.push_back(decoded_arc);
      }
      // Only these kinds consume a code point, so enter decodes the next code point only for
      // states that have one of them.
      if (label.kind == Kind::kCharacter || label.kind == Kind::kAny ||
          label.kind == Kind::kClass) {
        state.reads = true;
      }
    }
    state.characters = static_cast<uint32_t>(arcs_.size());
    // Stable sorting keeps network order among arcs of the same character.
    std::stable_sort(characters.begin(), characters.end(),
                     [](Arc const& a, Arc const& b) { return a.character < b.character; });
    arcs_.insert(arcs_.end(), characters.begin(), characters.end());
    states_.push_back(state);
  }
  // A trailing state holds the total arc count, bounding the arcs of the last real state.
  states_.push_back(State{static_cast<uint32_t>(arcs_.size()), 0, false});
}

TokenEncoder::TokenEncoder(EncoderNetwork const& network)
    : IntrusiveMatcher(network.cyclic()), network_(network) {}

void TokenEncoder::encode(Token& token, Sentence* sentence) {
  // Cleared first, so a network without a start state leaves the token with no ids.
  token.encoded_ids.clear();
  if (network_.start() < 0) return;
  token_ = &token;
  sentence_ = sentence;
  found_.clear();
  char const* const begin = token.literal.data();
  char const* const end = begin + token.literal.size();
  // The input starts with current at end: the first arcs see nothing left to read, and text comes
  // in only through arcs such as kLiteral that start a new input.
  run(network_.start(), afst::TextInput{begin, end, end}, WalkContext{nullptr, false, 0, nullptr});
  // Ascending, an id found twice kept twice, as Token::push keeps them.
  std::sort(found_.begin(), found_.end());
  token.encoded_ids.assign(found_.begin(), found_.end());
}

void TokenEncoder::enter(Item& item) {
  int32_t const state = item.state;
  // All non-character arcs of the state are tried; only the character arcs matching the next code
  // point are tried after them.
  item.next_arc = network_.first(state);
  item.end_arc = network_.characters(state);
  item.later_arc = item.later_end = 0;
  afst::TextInput const& input = item.input;
  // States without reading arcs, or with the text read through, keep the empty character range set
  // above.
  if (!network_.reads(state) || input.current == input.end) return;
  char const* after = input.current;
  uint32_t const c = string::unicode::next(after, input.end);
  item.extra.c = c;
  item.extra.after = after;
  uint32_t low = network_.characters(state);
  uint32_t high = network_.end(state);
  // The arcs that read c: a binary search for the first, then those after it.
  while (low < high) {
    uint32_t const middle = low + (high - low) / 2;
    if (network_.arc(middle).character < c) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  uint32_t last = low;
  while (last < network_.end(state) && network_.arc(last).character == c) ++last;
  item.later_arc = low;
  item.later_end = last;
}

void TokenEncoder::check(Item const& top, uint32_t index) {
  EncoderNetwork::Arc const& arc = network_.arc(index);
  EncoderNetwork::Label const& label = network_.label(arc.label);
  afst::TextInput const input = top.input;
  WalkContext const context = top.extra;
  bool const read_through = input.current == input.end;
  auto const advanced = [&]() { return afst::TextInput{input.begin, input.end, context.after}; };
  switch (label.kind) {
    case Kind::kCharacter:  // only the arcs of the character are tried
      push(arc.target, advanced(), context);
      return;
    case Kind::kAny:
      if (!read_through) push(arc.target, advanced(), context);
      return;
    case Kind::kClass:
      if (!read_through &&
          string::check_character_class(static_cast<int32_t>(context.c), label.text)) {
        push(arc.target, advanced(), context);
      }
      return;
    case Kind::kEmit:
      // An id is emitted at the text's end or just before a hyphen: with "foo-bar", once "foo" is
      // read, current points at '-' and the id is emitted.
      if (read_through || *input.current == '-') emit(label.value);
      return;
    case Kind::kEndOfText:
      // A hyphen ends the text only inside a part-of-speech text; the walk then continues at the
      // end of the input.
      if (read_through || (context.inside_pos && *input.current == '-')) {
        push(arc.target, afst::TextInput{input.begin, input.end, input.end}, context);
      }
      return;
    case Kind::kLength: {
      // The length is in bytes of the literal, bounds inclusive: "über" has five.
      size_t const length = token_->literal.size();
      if (length >= label.value && length <= label.high) push(arc.target, input, context);
      return;
    }
    default:
      break;
  }
  // The remaining kinds start a new input, which is allowed only once the current one has been
  // read through.
  if (!read_through) return;
  switch (label.kind) {
    case Kind::kLiteral:
      push(arc.target, over(token_->literal), context);
      return;
    case Kind::kStem:
      // One deferred branch per reading, each carrying its reading so a later kPos or kPosClass
      // arc uses that reading only.
      for (MorphData const& reading : token_->morph_data) {
        defer(arc.target, over(reading.stem), WalkContext{&reading, context.inside_pos, 0, nullptr});
      }
      return;
    case Kind::kPos:
      // With a reading known from an earlier stem, only that reading's part of speech is read.
      if (context.reading != nullptr) {
        push(arc.target, over(context.reading->pos), WalkContext{context.reading, true, 0, nullptr});
        return;
      }
      for (MorphData const& reading : token_->morph_data) {
        defer(arc.target, over(reading.pos), WalkContext{nullptr, true, 0, nullptr});
      }
      return;
    case Kind::kProperty:
      // A token property continues once; otherwise every reading's feature equal to the text
      // continues separately, so duplicates give several branches.
      if (token_->properties.count(label.text) != 0) {
        push(arc.target, nothing_left(), context);
        return;
      }
      for (MorphData const& reading : token_->morph_data) {
        for (std::string const& feature : reading.features) {
          if (feature == label.text) defer(arc.target, nothing_left(), context);
        }
      }
      return;
    case Kind::kComponents:
      foreach_morph_data_recursive(*token_, [&](MorphData const& reading) {
        defer(arc.target, over(reading.stem), WalkContext{&reading, context.inside_pos, 0, nullptr});
      });
      return;
    case Kind::kHead:
      for (MorphData const& reading : token_->morph_data) {
        // The head is the last component, or the reading itself when it has none.
        MorphData const& head = reading.components.empty() ? reading : reading.components.back();
        defer(arc.target, over(head.stem), WalkContext{&reading, context.inside_pos, 0, nullptr});
      }
      return;
    case Kind::kPosClass:
      if (context.reading != nullptr) {
        // The class is the upper 16 bits of pos_id; the input is passed on unchanged.
        if ((context.reading->pos_id >> 16) == label.value) push(arc.target, input, context);
        return;
      }
      for (MorphData const& reading : token_->morph_data) {
        if ((reading.pos_id >> 16) == label.value) defer(arc.target, input, context);
      }
      return;
    default:
      return;
  }
}

void TokenEncoder::emit(uint32_t id) {
  found_.push_back(id);
  if (sentence_ == nullptr) return;
  // The sentence's copy carries the label::TK bit, and the sentence is marked as changed.
  sentence_->encoded_ids.insert(id | label::TK);
  sentence_->changed = true;
}

}  // namespace idstrm
}  // namespace qor
