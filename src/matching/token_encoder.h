// The token encoder: the walk of a domain's token-encoder network over one
// token that gives the token the ids of the token constraints it satisfies.
//
// Each input symbol of the network says, by its first code point, what its
// arc asks of the token:
//   U+EF00 id    the input read through, or "-" next: the path ends and the
//                token gets the id (decimal digits; anything else is id 0)
//   U+EF01       the input read through: on over the literal, from its start
//   U+EF02       the input read through: on over each reading's stem, the
//                reading current
//   U+EF03       the input read through: on over the part of speech of the
//                current reading, or of each reading (none made current);
//                "inside the part of speech" from there on
//   U+EF04 name  the input read through: on once when the token has the
//                property, else once per reading feature equal to the name,
//                with nothing left to read
//   U+EF05       the input read through: on over the stem of each reading
//                and, after it, of each of its compound components (at any
//                depth), the reading or component current
//   U+EF06       the input read through: on over the stem of each reading's
//                last component, or its own stem without components, the
//                reading current
//   U+EF07       the input read through, or "-" next inside a part of
//                speech: on with the rest of the input counted as read
//   U+EF08 c     the input read through: on once when the current reading's
//                part-of-speech class (the upper 16 bits of its number) is
//                the code of c, or, without a current reading, once per
//                reading of that class
//   U+EF09 a[b]  the literal's length in bytes is a, or lies in [a, b]: on
//                without reading
//   "??"         reads any one character
//   ":" class    reads one character of the class (check_character_class)
//   other        reads one character, the symbol's first code point
// A token's walk starts with its literal counted as read (the paths that the
// domain compiler writes open with U+EF09 or with a symbol that needs the
// input read through). Every path is followed, so a token may get an id
// more than once. Output symbols are not read.

#ifndef ZENTAK_MATCHING_TOKEN_ENCODER_H_
#define ZENTAK_MATCHING_TOKEN_ENCODER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "afst/fst_fwd.h"
#include "afst/text_search.h"
#include "document/annotation.h"

namespace qor {

// Calls f(reading) for each reading of the token in order, each followed by
// its compound components, depth first.
template <class F>
void foreach_morph_data_recursive(Token const& token, F&& f);

namespace idstrm {

// The network of a domain's token encoder as the walk reads it: the arcs of
// each state with their symbols decoded, those that read one given
// character sorted by it. Built once per domain; read-only after, by any
// number of threads.
class EncoderNetwork {
 public:
  enum class Kind : uint8_t {
    kEmit,        // U+EF00
    kLiteral,     // U+EF01
    kStem,        // U+EF02
    kPos,         // U+EF03
    kProperty,    // U+EF04
    kComponents,  // U+EF05
    kHead,        // U+EF06
    kEndOfText,   // U+EF07
    kPosClass,    // U+EF08
    kLength,      // U+EF09
    kAny,         // "??"
    kClass,       // ":" followed by a class
    kCharacter,   // one given character
    kNever,       // nothing the arc could read (an empty symbol, U+EF08 or
                  // U+EF09 without a code point)
  };

  // What one input symbol asks. `value`: the id (kEmit), the class
  // (kPosClass), the minimum length (kLength) or the character
  // (kCharacter); `high`: the maximum length. `text`: the property name, or
  // the whole class symbol.
  struct Label {
    Kind kind;
    uint32_t value;
    uint32_t high;
    std::string text;
  };

  struct Arc {
    uint32_t label;  // index into labels()
    int32_t target;
    uint32_t character;  // the label's value: for kCharacter, what it reads
  };

  // Decodes the network. Throws std::out_of_range for an arc whose input or
  // output label is not a key of its symbol table (a network without tables
  // included), and the UTF-8 library's errors for a symbol that is not
  // UTF-8.
  explicit EncoderNetwork(fst::StdVectorFst const& network);

  // -1 when the network has no start state.
  int32_t start() const { return start_; }
  // Whether some state can reach itself again.
  bool cyclic() const { return cyclic_; }

  // The arcs of `state`: first(state) up to characters(state) are tested one
  // by one; characters(state) up to end(state) read the character of their
  // label, sorted by it.
  uint32_t first(int32_t state) const { return states_[state].first; }
  uint32_t characters(int32_t state) const { return states_[state].characters; }
  uint32_t end(int32_t state) const { return states_[state + 1].first; }
  // Whether an arc of `state` reads a character (of any kind).
  bool reads(int32_t state) const { return states_[state].reads; }
  Arc const& arc(uint32_t index) const { return arcs_[index]; }
  Label const& label(uint32_t index) const { return labels_[index]; }

  // The decoding of one symbol text.
  static Label decode(std::string const& symbol);

 private:
  struct State {
    uint32_t first;
    uint32_t characters;
    bool reads;
  };

  int32_t start_ = -1;
  bool cyclic_ = false;
  // One per state, then one whose `first` ends the last state's arcs.
  std::vector<State> states_;
  std::vector<Arc> arcs_;
  std::vector<Label> labels_;
};

// What the walk knows besides the state and the input.
struct WalkContext {
  // The reading (or component) current: null outside its searches.
  MorphData const* reading;
  bool inside_pos;
  // The character at the input position and the position after it, for an
  // item whose state reads one and whose input is not read through.
  uint32_t c;
  char const* after;
};

// Walks one token after another over a network; see the top of this file.
// One per encoding run; not shared between threads.
class TokenEncoder : public afst::IntrusiveMatcher<TokenEncoder, WalkContext> {
 public:
  // `network` must outlive the encoder.
  explicit TokenEncoder(EncoderNetwork const& network);

  // Replaces the token's ids by the ids of every path the token takes, and
  // enters each as id | 0x10000000 into the sentence's id set, marking it
  // changed (sentence may be null). A network without a start state gives no
  // id.
  void encode(Token& token, Sentence* sentence);

 private:
  friend class afst::IntrusiveMatcher<TokenEncoder, WalkContext>;

  void enter(Item& item);
  void check(Item const& top, uint32_t arc);
  void emit(uint32_t id);

  EncoderNetwork const& network_;
  Token* token_ = nullptr;
  Sentence* sentence_ = nullptr;
  // The token's ids as the walk finds them, handed over in one piece.
  std::vector<uint32_t> found_;
};

}  // namespace idstrm

namespace detail {

template <class F>
void foreach_component(MorphData const& reading, F& f) {
  for (MorphData const& component : reading.components) {
    f(component);
    foreach_component(component, f);
  }
}

}  // namespace detail

template <class F>
void foreach_morph_data_recursive(Token const& token, F&& f) {
  for (MorphData const& reading : token.morph_data) {
    f(reading);
    detail::foreach_component(reading, f);
  }
}

}  // namespace qor

#endif  // ZENTAK_MATCHING_TOKEN_ENCODER_H_
