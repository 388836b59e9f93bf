// The arcs of a rule network flattened into the lists that the forward
// matcher (forward_matcher.h) walks, and the test whether a network is a
// sequence that walking its list matches exactly as searching it does.

#ifndef ZENTAK_MATCHING_FORWARD_STATES_H_
#define ZENTAK_MATCHING_FORWARD_STATES_H_

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "afst/fst_fwd.h"

namespace qor {
namespace matcher {
namespace forward {

// One arc of a rule network.
struct State {
  // The label's top byte in place (label AND 0xFF000000); for a plain
  // symbol label (below 0x1000000) the whole label.
  uint32_t kind;
  // The low 24 bits of a label that has a kind; 0 for a plain symbol.
  uint32_t id;
  uint32_t input;
  uint32_t output;
  float weight;
  int32_t next;
};

struct StateLists {
  // Every arc but capture begins, capture ends and attribute tests: the
  // tests that consume or look at annotations.
  std::vector<State> steps;
  // Every arc.
  std::vector<State> full;
};

// The arcs of the start state in arc order, then those of every other state
// in increasing state number, each in arc order. No start state: two empty
// lists.
StateLists collect_states(std::shared_ptr<fst::StdVectorFst> const& network);

// Whether the forward matcher, walking `lists` (made from `network`), gives
// the backtracking matcher's paths: the full list is the network's one
// path from its start (each entry leads to the state of the entry after
// it, and no state is left twice); its first step is a token, any-token or
// concept test and no attribute test comes before it; every label is of a
// kind the forward matcher tests (no short match, concept contents or
// negation); and only the last entry may record a path, since the search
// stops at a capture end or symbol into a final state.
bool is_forward_sequence(fst::StdVectorFst const& network, StateLists const& lists);

// Writes the name of a label kind (label AND 0xFF000000), "TK", "CNCPT",
// ...; any other value as "NEED MAPPING:x" and the value in hexadecimal,
// leaving the stream in hexadecimal mode.
std::ostream& print_type_string(std::ostream& os, unsigned kind);

}  // namespace forward
}  // namespace matcher
}  // namespace qor

#endif  // ZENTAK_MATCHING_FORWARD_STATES_H_
