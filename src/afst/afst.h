// A loaded transducer, shared read-only by the morphological lookups, the
// language identifier and the rule matchers.
//
// `AFst` keeps the OpenFst network it was given and, next to it, everything
// the matchers consult on every arc, computed once when it is built:
// - the text of every input and output symbol by key (the network's tables
//   must be dense: keys 0 to n-1);
// - what each input symbol asks of the text (InputSymbolKind) and, for a
//   literal of one character, its code point; what each output symbol means
//   to a reading (OutputSymbolKind), and the texts of the output symbols in
//   one buffer;
// - one bit per state of the network: whether it is final;
// - the walk table: the states reachable from the start state, in the
//   depth-first order in which a walk meets them (so a word's path lies close
//   together), each a header word followed by its arcs, three words each
//   (and, in some states, a word or a direct index between them), in one
//   flat array (layout below). A walk reads nothing else while it
//   tries arcs: neither OpenFst's per-state objects nor symbol texts nor a
//   table of final states. The arcs of a state keep the network's order,
//   except where the arcs that read one literal character come all before or
//   all after the others (epsilon arcs, say): those are sorted by character
//   (arcs of the same character keep the network's order among them), so a
//   walk finds the ones that can match through a direct index from
//   character to arc, or by binary search where there are fewer than three
//   or their characters lie too far apart for an index, and still tries
//   every arc that can match in the network's order.
//
// A network that these tables cannot represent faithfully is refused when the
// `AFst` is built, with a std::runtime_error that says what is wrong: a
// missing network or symbol table, a table whose keys are not 0 to n-1, an
// output symbol of 16 MiB or more, a network that has states but no start
// state, an arc whose target is not a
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

// The kind of the input symbol `text`.
InputSymbolKind classify_input(const std::string& text);
// Whether `text` is exactly one code point, which `*code_point` receives
// (valid UTF-8 assumed).
bool single_code_point(const std::string& text, uint32_t* code_point);

// How an arc's output symbol enters a reading.
enum class OutputSymbolKind : uint8_t {
  text,     // appended as it stands
  epsilon,  // "eps": no output
  in,       // "in": repeats what the arc's input read
  input,    // "input": the whole looked-up text
};

// The walk table. A state is named by the index of its header word
// (StateRef); its words are
//   header       flags (WalkState::Flags) in bits 0-7, its arc count above;
//   others       only with kSplit: the number of arcs besides the sorted
//                literals, and in bit 31 whether they come after them;
//   direct index only with kDirect: one word with the lowest character
//                (bits 0-20) and the span of characters (bits 21-31), then
//                one byte per character of the span (the number of its
//                first arc among the sorted literals plus one, or 0), four
//                to a word;
//   arcs         three words each (WalkArc).
// The index comes before the arcs, so that a walk finds it in the cache line
// of the header, which it has just read: the span in its first word says
// where the arcs begin.
// An arc's first word is the code point of a literal of one character, or,
// at kSpecialMatch and above, the kind of its input symbol (bits 28-30) and
// its input label (bits 0-27), so the common test is one comparison with the
// text's character; the second its output label; the third its target's
// StateRef (bits 0-28) with three facts about the target, so that a walk
// decides whether to enter it without reading it (bits 29-31, WalkArc).
using StateRef = uint32_t;

struct WalkState {
  enum Flags : uint32_t {
    kFinal = 1,
    kReadsText = 2,    // an arc reads a character (literal, any, class)
    kSingleMatch = 4,  // its one-character literals are sorted by character
    kDirect = 8,       // kSingleMatch with a direct index
    kSplit = 16,       // kSingleMatch with other arcs before or after them
    // kSplit, and none of the other arcs reads text or leads to a state from
    // which text can be read: where a match may not end, only the sorted
    // literals can lead anywhere.
    kQuietBeforeEnd = 32,
  };
  static constexpr uint32_t kFlagBits = 8;
  static constexpr uint32_t kArcWords = 3;

  const uint32_t* words;  // the header

  uint32_t flags() const { return words[0] & 0xFF; }
  bool is_final() const { return (flags() & kFinal) != 0; }
  uint32_t arc_count() const { return words[0] >> kFlagBits; }
  // The arcs besides the sorted literals of a kSingleMatch state, and
  // whether they come after them.
  uint32_t others() const { return (flags() & kSplit) == 0 ? 0 : words[1] & 0x7FFFFFFF; }
  bool others_last() const { return (flags() & kSplit) != 0 && (words[1] >> 31) != 0; }
  // Index of the direct index's first word, relative to the header.
  uint32_t direct_offset() const { return 1 + ((flags() & kSplit) == 0 ? 0 : 1); }
  // Index of the first arc's first word, relative to the header.
  uint32_t arcs_offset() const {
    uint32_t const offset = direct_offset();
    return (flags() & kDirect) == 0 ? offset : offset + direct_words(words[offset]);
  }
  // For a kDirect state: the number of the first arc among the sorted
  // literals that reads `c`, or -1.
  int direct_arc(uint32_t c) const {
    const uint32_t* const index = words + direct_offset();
    uint32_t const at = c - (index[0] & kDirectLowest);
    if (at >= index[0] >> kDirectSpanShift) return -1;
    return static_cast<int>(reinterpret_cast<const unsigned char*>(index + 1)[at]) - 1;
  }

  // The first word of a direct index: the lowest character and the span.
  static constexpr uint32_t kDirectSpanShift = 21;
  static constexpr uint32_t kDirectLowest = (1u << kDirectSpanShift) - 1;
  static constexpr uint32_t kDirectMaxSpan = (1u << (32 - kDirectSpanShift)) - 1;
  // The words of a direct index whose first word is `first`.
  static uint32_t direct_words(uint32_t first) { return 1 + ((first >> kDirectSpanShift) + 3) / 4; }
};

struct WalkArc {
  static constexpr uint32_t kTargetFinal = 1u << 31;
  // From the target, through arcs that read nothing, an arc that reads text
  // can be reached: without it the target is a dead end before the end of
  // the text.
  static constexpr uint32_t kTargetReadsOn = 1u << 30;
  // The target has an arc that reads nothing: without it the target is a
  // dead end at the end of the text.
  static constexpr uint32_t kTargetEpsilon = 1u << 29;
  static constexpr uint32_t kTargetMask = kTargetEpsilon - 1;
  static constexpr uint32_t kLabelMask = (1u << 28) - 1;

  const uint32_t* words;

  uint32_t match() const { return words[0]; }
  int32_t olabel() const { return static_cast<int32_t>(words[1]); }
  StateRef target() const { return words[2] & kTargetMask; }
  bool target_final() const { return (words[2] & kTargetFinal) != 0; }
  // Not for an arc whose match is a code point.
  InputSymbolKind special_kind() const {
    return static_cast<InputSymbolKind>((words[0] >> 28) & 7);
  }
  int32_t special_label() const { return static_cast<int32_t>(words[0] & kLabelMask); }
};

class AFst {
 public:
  // Above every code point; see the walk table.
  static constexpr uint32_t kSpecialMatch = 0x80000000;
  static constexpr StateRef kNoState = 0xFFFFFFFF;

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
  OutputSymbolKind output_kind(int32_t label) const { return output_texts_[label].kind; }
  // For a marker: whether it begins with "#end".
  bool is_end_marker(int32_t label) const { return end_markers_[label]; }

  // What a walk appends for an output label, without reaching for the
  // symbol's std::string: its text lies at output_chars() + begin, `size`
  // bytes ("eps" has none), and at least kOutputPadding readable bytes start
  // there, so that a short text may be copied as a block of that size.
  struct OutputText {
    uint32_t begin;
    uint32_t size : 24;
    OutputSymbolKind kind;
  };
  static constexpr size_t kOutputPadding = 16;
  const OutputText* output_texts() const { return output_texts_.data(); }
  const char* output_chars() const { return output_chars_.data(); }

  // Whether an arc's output is "in", whose text a reading can tell only from
  // the whole path.
  bool has_in_output() const { return has_in_output_; }

  // Whether every arc's input and output labels are keys of their tables.
  bool labels_within_tables() const { return label_fault_.empty(); }
  // Throws std::out_of_range naming the first arc whose label is not a key of
  // its table, when there is one.
  void require_labels_within_tables() const {
    if (!label_fault_.empty()) throw_label_fault();
  }

  // The network's start state, -1 when the network has no state.
  int32_t start() const { return start_; }
  size_t num_states() const { return final_states_.size(); }
  // Whether the network's state `state` is final.
  bool is_final(int32_t state) const { return final_states_[state]; }

  // The walk table, and the start state's place in it (kNoState when the
  // network has no state).
  const uint32_t* table() const { return table_.data(); }
  StateRef start_ref() const { return start_ref_; }
  WalkState walk_state(StateRef state) const { return WalkState{table_.data() + state}; }
  // The StateRef of the network's state `state`, kNoState when the start
  // state does not reach it.
  StateRef ref_of(int32_t state) const { return refs_[state]; }

 private:
  std::shared_ptr<fst::StdVectorFst> network_;
  std::vector<std::string> input_symbols_;
  std::vector<std::string> output_symbols_;
  std::vector<bool> final_states_;
  std::vector<InputSymbolKind> input_kinds_;
  std::vector<bool> end_markers_;
  std::vector<OutputText> output_texts_;
  std::string output_chars_;
  int32_t start_ = -1;
  StateRef start_ref_ = kNoState;
  std::vector<uint32_t> table_;
  std::vector<StateRef> refs_;
  bool has_in_output_ = false;
  std::string label_fault_;  // empty, or what require_labels_within_tables throws
  int64_t file_time_stamp_ = -1;

  [[noreturn]] void throw_label_fault() const;
  void build_walk_table(const fst::StdVectorFst& net, const std::vector<uint32_t>& matches);
};

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_AFST_H_
