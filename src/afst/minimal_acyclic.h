// The minimal acyclic automaton of a finite set of words, built directly from
// the words in sorted order with a register of equivalent states (the
// incremental construction for sorted input): a word shares the states of its
// prefix with the word before it, and the states of the earlier word beyond
// that prefix can no longer change, so each is replaced by an equal state met
// before or registered as new. Memory stays proportional to the result, and
// no determinisation or minimisation pass is needed afterwards.
//
//   MinimalAcyclicBuilder builder;
//   for (const std::vector<uint64_t>& word : sorted_words) builder.add(word, 1);
//   MinimalAcyclic const automaton = std::move(builder).finish();
//
// A label is any 64-bit value; the lexicon builders put an input label in the
// high and an output label in the low 32 bits (pair_label), so the automaton
// is a transducer read as an acceptor of label pairs. A word ends in a final
// state of a given kind: states of different final kinds are never merged,
// which lets a caller keep apart ends that look alike here but differ in a
// network derived from this one.

#ifndef ZENTAK_AFST_MINIMAL_ACYCLIC_H_
#define ZENTAK_AFST_MINIMAL_ACYCLIC_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "afst/fst_fwd.h"

namespace qor {
namespace afst {

inline constexpr std::uint64_t pair_label(std::uint32_t input, std::uint32_t output) {
  return (static_cast<std::uint64_t>(input) << 32) | output;
}
inline constexpr std::uint32_t input_of(std::uint64_t label) {
  return static_cast<std::uint32_t>(label >> 32);
}
inline constexpr std::uint32_t output_of(std::uint64_t label) {
  return static_cast<std::uint32_t>(label);
}

// A finished automaton: states numbered from 0, each with its arcs in a
// contiguous range of `labels` / `targets`, sorted by label.
struct MinimalAcyclic {
  struct State {
    std::uint32_t first_arc = 0;
    std::uint32_t arc_count = 0;
    std::uint32_t final_kind = 0;  // 0: not final
  };
  std::vector<State> states;
  std::vector<std::uint64_t> labels;
  std::vector<std::uint32_t> targets;
  std::uint32_t start = 0;
};

class MinimalAcyclicBuilder {
 public:
  MinimalAcyclicBuilder();
  ~MinimalAcyclicBuilder();
  MinimalAcyclicBuilder(MinimalAcyclicBuilder const&) = delete;
  MinimalAcyclicBuilder& operator=(MinimalAcyclicBuilder const&) = delete;

  // Adds `word`, ending in a final state of `final_kind` (not 0). Words come
  // in increasing lexicographic order of their labels; a word equal to the
  // one before is ignored when its final kind is the same. A word out of
  // order, the same word with another final kind, or final kind 0 throws
  // std::invalid_argument and leaves the builder as it was.
  void add(std::vector<std::uint64_t> const& word, std::uint32_t final_kind);

  // The automaton of the words added; with none, one state that is not
  // final. The builder is spent.
  MinimalAcyclic finish() &&;

 private:
  struct OpenState {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> arcs;  // last arc's target open
    std::uint32_t final_kind = 0;
  };

  // Replaces the open states deeper than `depth` by registered ones.
  void freeze_beyond(std::size_t depth);
  // The registered state equal to `state`, registered now when new.
  std::uint32_t register_state(OpenState const& state);
  std::uint64_t hash_of(OpenState const& state) const;
  bool equals(std::uint32_t id, OpenState const& state) const;
  void grow_register();

  MinimalAcyclic result_;
  std::vector<OpenState> path_;  // path_[0] is the start; path_.size() - 1 the last word's length
  std::vector<std::uint32_t> slots_;  // open addressing; kEmpty or a state id
  std::vector<std::uint64_t> hashes_;  // of each registered state
  bool any_word_ = false;
};

// The transducer of `automaton` over the standard arc, each label pair an arc
// (input_of, output_of) and every final state final with weight One.
// Arcs labelled with `epsilon` (a pair label) are removed the way
// RmEpsilon removes epsilon arcs: a state takes the other arcs and the
// finality of every state its epsilon arcs reach, and states that only
// epsilon arcs reached are dropped. Arcs are sorted by input label. The
// transducer has no symbol tables.
void to_vector_fst(MinimalAcyclic const& automaton, std::uint64_t epsilon,
                   fst::StdVectorFst* out);

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_MINIMAL_ACYCLIC_H_
