// Disambiguation: after the dictionary lookup, a token's readings are
// narrowed to the best ones, in two stages that the analyzer runs when the
// language has a postagger transducer:
//
// 1. auto_disambiguate: of the readings of a token that received a compound
//    reading, those with fewer components win (each reading stays only when
//    it has fewer components than the last one kept).
// 2. disambiguate: every reading of an ambiguous token is scored by walking
//    the postagger over its part of speech; the readings of the highest
//    weight stay.
//
// The postagger is written by the language's authors. Its input symbols:
//   a symbol whose first code point is the next code point of the input
//                       consumes that code point (the rest is ignored);
//   "eps", "EPS"        consumes nothing;
//   "+<k><d>", "-<k><d>" (d a digit) looks at the token d members after (d
//                       tokens before) the one scored: k = "p" walks on over
//                       each of its parts of speech, "s" over each stem, and
//                       "m" ("+m1_name") tests whether it has the property or
//                       a reading with the feature named from the fifth
//                       byte on (a shorter "m" symbol throws
//                       std::out_of_range when it is reached);
//   anything else       is never taken.
// An output symbol "#<number>" carries a score. Reaching a final state at
// the end of the input, or just after a "-", scores the path: the sum of the
// numbers of the outputs on it. A reading's weight becomes the first score
// its walk finds; without any it keeps its weight.

#ifndef ZENTAK_LANGUAGE_DISAMBIGUATION_H_
#define ZENTAK_LANGUAGE_DISAMBIGUATION_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "afst/fst_fwd.h"
#include "document/annotation.h"

namespace qor {

class Blackboard;

namespace core {
struct MorphData;
}  // namespace core

// Compound pruning of every token with a compound reading, in sentences or
// at the top level of the document. Returns true.
bool auto_disambiguate(Blackboard& blackboard);
// Scores the readings of every token with two or more readings, sentence
// by sentence, with the document's postagger (nothing without one).
// Returns true. Malformed UTF-8 in a part of speech propagates the UTF-8
// library's error; a walk deeper than Engine::kMaxDepth states (a cycle of
// the postagger) throws qor::Exception.
bool disambiguate(Blackboard& blackboard);

namespace disambiguation {

// The walk of the postagger, made once per document and reused for every
// token. `morph_data` must have a postagger and outlive the engine.
class Engine {
 public:
  static constexpr std::size_t kMaxDepth = 1000;

  explicit Engine(core::MorphData const& morph_data);

  Engine(Engine const&) = delete;
  Engine& operator=(Engine const&) = delete;

  // The sentence whose tokens are scored next.
  void reset(zentak::common::RawPtrList<Annotation> const& members);
  // Scores the readings of the token at `token`, a member of the sentence.
  void operator()(RawPtrIterator token);
  // Removes the token's readings that weigh less than its heaviest.
  void remove_irrelevant(RawPtrIterator token);

 private:
  // The text a walk reads: a part of speech or a stem.
  struct Input {
    char const* begin;
    char const* end;
    char const* position;
  };
  struct Item {
    std::int32_t state;
    std::size_t next_arc;
    std::size_t arc_count;
    // Where the input was when the arc leading here was taken.
    char const* position;
    std::int32_t output;
  };
  // What an input label asks, computed once per engine.
  struct InputSymbol {
    static constexpr std::uint32_t kNoCharacter = 0xFFFFFFFF;
    std::uint32_t first = kNoCharacter;
    bool epsilon = false;
    bool context = false;
    int offset = 0;
    char kind = 0;
    // For kind "m": the property name, and whether the symbol is too short
    // to have one.
    std::string name;
    bool short_name = false;
  };

  void push(std::int32_t state, char const* position, std::int32_t output);
  void pop(Input& input);
  // One step of a walk: the top item is popped or its next arc checked.
  void step(Input& input);
  void check(std::size_t item, fst::StdArc const& arc, Input& input);
  void match(int offset, fst::StdArc const& arc, InputSymbol const& symbol);
  void continue_matching(std::size_t size, Input& input);
  bool is_final(std::int32_t state) const;
  void collect_result(std::int32_t output);

  zentak::common::RawPtrList<Annotation> const* members_ = nullptr;
  core::MorphData const& morph_data_;
  fst::StdVectorFst const& network_;
  std::vector<InputSymbol> inputs_;
  // The score of each output label, and whether it has one.
  std::vector<double> output_scores_;
  std::vector<bool> output_has_score_;
  std::vector<Item> stack_;
  RawPtrIterator token_;
  std::vector<double> scores_;
};

}  // namespace disambiguation
}  // namespace qor

#endif  // ZENTAK_LANGUAGE_DISAMBIGUATION_H_
