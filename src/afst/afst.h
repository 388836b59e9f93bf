// A loaded transducer, shared read-only by the morphological lookups, the
// language identifier and the rule matchers.
//
// `AFst` keeps the OpenFst network it was given and, next to it, everything
// the matchers consult on every arc, computed once when it is built:
// - the text of every input and output symbol by key (the network's tables
//   must be dense: keys 0 to n-1);
// - what each input symbol asks of the text (InputSymbolKind) and, for a
//   literal of one character, its code point; what each output symbol means
//   to a reading (OutputSymbolKind);
// - the states (CompactState) with their arcs in one flat array (CompactArc),
//   so that a walk touches neither OpenFst's per-state objects nor symbol
//   texts while it tries arcs. The arcs of a state keep the network's order,
//   except where at most one of them can match any character (every arc reads
//   one literal character, each a different one): those are sorted by
//   character, so a walk finds the one that matches by binary search.
//
// A network that these tables cannot represent faithfully is refused when the
// `AFst` is built, with a std::runtime_error that says what is wrong: a
// missing network or symbol table, a table whose keys are not 0 to n-1, a
// network that has states but no start state, an arc whose target is not a
// state. A network without any state is the empty lexicon: it is accepted and
// matches nothing.
//
// Labels that are not keys of their symbol table are kept: rule transducers
// carry encoded numeric labels (token and concept ids, negative ones among
// them) that their matchers decode themselves. The lexicon walks read the text
// of every label, so they refuse such a network when they are set up
// (require_labels_within_tables).
//
// Once built and stamped, an `AFst` never changes, so any number of threads may
// read it at once.

#ifndef ZENTAK_AFST_AFST_H_
#define ZENTAK_AFST_AFST_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "afst/fst_fwd.h"

namespace qor {
namespace afst {

// How an arc's input symbol meets the text, tested in this order.
enum class InputSymbolKind : uint8_t {
  skip,             // empty text (or not UTF-8): the arc is never taken
  epsilon,          // "eps" or "EPS": taken without reading
  literal,          // characters that the text must spell, all of them
  any,              // "??": any one character but the space
  character_class,  // ":name:" or ":#list#:": one character of the class
  marker,           // "#..." of at least five bytes: taken without reading;
                    // a final "#end..." marker ends a match
};

// How an arc's output symbol enters a reading.
enum class OutputSymbolKind : uint8_t {
  text,     // appended as it stands
  epsilon,  // "eps": no output
  in,       // "in": repeats what the arc's input read
  input,    // "input": the whole looked-up text
};

// An arc as the matchers read it. `match` is the code point of a literal of
// one character, or kSpecialMatch plus the InputSymbolKind for every other
// input symbol, so the common test is one comparison with the text's
// character.
struct CompactArc {
  uint32_t match;
  int32_t ilabel;
  int32_t olabel;
  int32_t nextstate;
};

// A state as the matchers read it: its arcs are arcs()[arcs_begin] up to
// arcs()[arcs_end].
struct CompactState {
  enum Flags : uint8_t {
    kFinal = 1,
    kReadsText = 2,     // an arc reads a character (literal, any, class)
    kSingleMatch = 4,   // one-character literals only, all different, sorted
  };
  uint32_t arcs_begin;
  uint32_t arcs_end;
  uint8_t flags;
};

class AFst {
 public:
  // Above every code point; see CompactArc.
  static constexpr uint32_t kSpecialMatch = 0x110000;

  // Keeps a share of `network` and builds the tables; throws
  // std::runtime_error for a network they cannot represent (see above).
  explicit AFst(std::shared_ptr<fst::StdVectorFst> network);
  ~AFst();

  AFst(AFst const&) = delete;
  AFst& operator=(AFst const&) = delete;

  const std::shared_ptr<fst::StdVectorFst>& network() const { return network_; }

  // The modification time, in whole seconds since the Unix epoch, of the file
  // the network was read from; -1 until its loader stamps it, before sharing.
  int64_t file_time_stamp() const { return file_time_stamp_; }
  void set_file_time_stamp(int64_t seconds) { file_time_stamp_ = seconds; }

  // Symbol texts by key; entry k is the text of key k.
  const std::vector<std::string>& input_symbols() const { return input_symbols_; }
  const std::vector<std::string>& output_symbols() const { return output_symbols_; }

  // The kinds of a label, which must be a key of its table (unchecked; see
  // require_labels_within_tables).
  InputSymbolKind input_kind(int32_t label) const { return input_kinds_[label]; }
  OutputSymbolKind output_kind(int32_t label) const { return output_kinds_[label]; }
  // For a marker: whether it begins with "#end".
  bool is_end_marker(int32_t label) const { return end_markers_[label]; }

  // Whether every arc's input and output labels are keys of their tables.
  bool labels_within_tables() const { return label_fault_.empty(); }
  // Throws std::out_of_range naming the first arc whose label is not a key of
  // its table, when there is one.
  void require_labels_within_tables() const {
    if (!label_fault_.empty()) throw_label_fault();
  }

  // -1 when the network has no state.
  int32_t start() const { return start_; }
  size_t num_states() const { return states_.size(); }
  const CompactState& state(int32_t state) const { return states_[state]; }
  bool is_final(int32_t state) const { return (states_[state].flags & CompactState::kFinal) != 0; }
  const CompactArc* arcs() const { return arcs_.data(); }

 private:
  std::shared_ptr<fst::StdVectorFst> network_;
  std::vector<std::string> input_symbols_;
  std::vector<std::string> output_symbols_;
  std::vector<InputSymbolKind> input_kinds_;
  std::vector<uint32_t> input_matches_;  // CompactArc::match of each input symbol
  std::vector<bool> end_markers_;
  std::vector<OutputSymbolKind> output_kinds_;
  int32_t start_ = -1;
  std::vector<CompactState> states_;
  std::vector<CompactArc> arcs_;
  std::string label_fault_;  // empty, or what require_labels_within_tables throws
  int64_t file_time_stamp_ = -1;

  [[noreturn]] void throw_label_fault() const;
};

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_AFST_H_
