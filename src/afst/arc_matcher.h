// The walk of a lexicon transducer over the characters of a text, shared by
// the morphological lookups: a depth-first search with an explicit stack that
// tries the arcs of each state in the AFst's order (the network's, see
// afst.h) and hands every match to a collector.
//
// Two families of arc rules drive the same walk:
// - AFSTArcMatcher (run by AFSTBaseMatcher): a match must read the whole text;
//   the outputs "eps", "in" and "input" have their special meanings; the walk
//   is capped at kMaxSteps. Used to look whole words up. Over a network
//   without "in" outputs, AFSTBaseMatcher runs detail::TableWalk instead,
//   the same rules in a walk cut down to what such a word needs.
// - ArcMatcher (run by BaseMatcher): an end policy says where a match may end,
//   so prefixes of the text match; outputs are plain texts (only "eps" is
//   left out); the walk is capped at kMaxSteps. Used to find the lexicon
//   entries that begin a text. Over UTF-8 text (Utf8Input), BaseMatcher runs
//   detail::TableWalk with the same rules.
//
// What an arc's input symbol reads (see InputSymbolKind in afst.h):
//   epsilon   nothing; the target is explored at the same position.
//   literal   every character of the symbol, which the text must spell there.
//   any       one character other than the space U+0020.
//   class     one character of the class (qor::string::check_character_class).
//   marker    nothing; a final marker ends a match only where the end rule
//             allows it and only when it begins with "#end".
// A walk that would come back to a state it is already exploring at the same
// position, through arcs that read nothing, does not: such a loop would never
// end and adds no match that the walk does not find without it.
//
// The inner loop allocates nothing, copies no text and reads no symbol text:
// one-character literals are compared as code points through the walk table
// (afst.h), the character under the current position is decoded once per
// state entered, in a state where at most one arc can match that arc is found
// by binary search or a direct index (the arcs that cannot match are not
// tried, nor counted as steps), a target is entered only when something can
// still be found there, a state where the walk would only follow the one arc
// that reads the character there gets no entry of its own, and the reading
// grows in one buffer with the path.
//
// A matcher reads the text of every label it meets, so it refuses, when it is
// made, an AFst with a label outside its symbol tables (std::out_of_range, see
// AFst::require_labels_within_tables). Malformed UTF-8 in the text raises the
// UTF-8 library's errors when the walk reaches it. A matcher walks with its
// thread's stack and buffers (WalkScratch) and serves one thread at a time;
// the AFst it reads may be shared.

#ifndef ZENTAK_AFST_ARC_MATCHER_H_
#define ZENTAK_AFST_ARC_MATCHER_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "afst/afst.h"
#include "foundation/char_class.h"
#include "foundation/logging.h"
#include "foundation/utf8.h"

namespace qor {
namespace afst {

// ---- The text --------------------------------------------------------------

// A UTF-8 text read forwards; positions are byte pointers into it.
class Utf8Input {
 public:
  using Position = const char*;

  Utf8Input(const char* begin, const char* end) : begin_(begin), end_(end) {}
  explicit Utf8Input(std::string_view text) : Utf8Input(text.data(), text.data() + text.size()) {}

  Position begin() const { return begin_; }
  bool at_end(Position position) const { return position == end_; }
  // The code point at `position`, which must not be the end; `*after` is set
  // past it.
  uint32_t read(Position position, Position* after) const {
    *after = position;
    return qor::string::unicode::next(*after, end_);
  }
  // Whether the text at `position` spells all of `symbol` (valid UTF-8),
  // ending on a character boundary; `*after` is then set past it.
  bool spells(Position position, const std::string& symbol, Position* after) const {
    size_t const size = symbol.size();
    if (static_cast<size_t>(end_ - position) < size) return false;
    if (symbol.compare(0, size, position, size) != 0) return false;
    Position const next = position + size;
    if (next != end_ && (static_cast<unsigned char>(*next) & 0xC0) == 0x80) return false;
    *after = next;
    return true;
  }
  bool space_at(Position position) const { return position != end_ && *position == ' '; }
  // Bytes from the start of the text.
  int offset(Position position) const { return static_cast<int>(position - begin_); }
  std::string_view text(Position from, Position to) const {
    return std::string_view(from, static_cast<size_t>(to - from));
  }
  std::string_view whole() const { return text(begin_, end_); }

 private:
  const char* begin_;
  const char* end_;
};

// ---- The stack -------------------------------------------------------------

// The character of a StateItem at the end of the text, and of one whose state
// reads no text (its character is never asked for). Neither is the first
// word of any arc.
constexpr uint32_t kEndOfText = 0xFFFFFFFF;
constexpr uint32_t kNotRead = 0xFFFFFFFE;
// The output of the start item, which no arc led to.
constexpr int32_t kNoOutput = -1;

// Moves an entry whose first range of arcs is spent onto its second range;
// false when there is none left, and the entry is done.
template <class Frame>
inline bool turn_to_later_arcs(Frame& frame) {
  if (frame.later_arc == frame.later_end) return false;
  frame.next_arc = frame.later_arc;
  frame.end_arc = frame.later_end;
  frame.later_arc = frame.later_end;
  return true;
}

// One entry of the search stack: a state being explored at a position.
template <class Position>
struct StateItem {
  StateRef state;
  uint32_t next_arc;  // the next arc to try, an index into AFst::table()
  uint32_t end_arc;
  uint32_t later_arc;  // a second range of arcs, tried after the first
  uint32_t later_end;
  uint32_t reading_size;  // the reading of the path up to here, in the walk's buffer
  Position position;
  Position after;  // the position after c
  uint32_t c;      // the character at `position`, decoded once
  int32_t output;  // output label of the arc that led here
  bool rebuild;    // the path holds an output whose text only the whole path decides
};

// The stacks are reserved for this many entries, enough for most words.
constexpr size_t kReservedStackEntries = 50;

// The stack and the reading buffers of the walks on one thread, shared by
// every matcher there, so that a matcher made for one lookup (the prefix,
// endings and compound lookups make one per call) allocates nothing once its
// thread has walked. Walks on one thread never overlap: a walk calls out
// only to its collector and, as it stops, to the log, and a walk whose stop
// was logged touches neither the stack nor the buffers again.
template <class Position>
struct WalkScratch {
  std::vector<StateItem<Position>> items;
  std::string reading;
  std::string rebuilt;

  static WalkScratch& of_this_thread() {
    thread_local WalkScratch scratch;
    return scratch;
  }

 private:
  WalkScratch() { items.reserve(kReservedStackEntries); }
};

// The cap on the steps of a walk over one whole word or token: enough for
// any lexicon entry or token constraint, and a bound on networks whose paths
// branch without reading.
constexpr int kWholeWordMaxSteps = 100000;

namespace detail {

// The reading of the path being walked, in one buffer kept between walks:
// each stack entry remembers its length, a deeper entry writes past it and a
// sibling's path cuts back to it. An output shorter than
// AFst::kOutputPadding is copied as a block of that size (the AFst pads its
// texts, the buffer keeps the room), which costs no call and no branch on
// its length.
class ReadingBuffer {
 public:
  explicit ReadingBuffer(std::string& storage) : storage_(storage) {
    if (storage_.size() < kInitialSize) storage_.resize(kInitialSize);
    data_ = &storage_[0];
    capacity_ = storage_.size();
  }

  uint32_t size() const { return size_; }
  void cut(uint32_t size) { size_ = size; }
  std::string_view view() const { return std::string_view(data_, size_); }

  // Appends an output's text as the AFst keeps it; `chars` is the AFst's
  // output_chars().
  void append(const char* chars, AFst::OutputText text) {
    uint32_t const size = text.size;
    if (size_ + size + AFst::kOutputPadding > capacity_) grow(size);
    const char* const from = chars + text.begin;
    std::memcpy(data_ + size_, from, AFst::kOutputPadding);
    if (size > AFst::kOutputPadding) std::memcpy(data_ + size_, from, size);
    size_ += size;
  }
  void assign(std::string_view text) {
    size_ = 0;
    if (text.size() + AFst::kOutputPadding > capacity_) grow(text.size());
    std::memcpy(data_, text.data(), text.size());
    size_ = static_cast<uint32_t>(text.size());
  }

 private:
  static constexpr size_t kInitialSize = 256;

  // The buffer's own fields are not handed to the call that grows the
  // storage, so a walk that keeps the buffer in a local keeps them in
  // registers.
  void grow(size_t more) {
    data_ = enlarge(storage_, size_ + more + AFst::kOutputPadding, capacity_);
    capacity_ = storage_.size();
  }
  static char* enlarge(std::string& storage, size_t needed, size_t capacity) {
    if (needed > UINT32_MAX) throw std::length_error("lexicon walk: a reading of 4 GiB or more");
    storage.resize(std::max(needed, 2 * capacity));
    return &storage[0];
  }

  std::string& storage_;
  char* data_;
  size_t capacity_;
  uint32_t size_ = 0;
};

// Among `count` arcs (at least one) sorted by their first word from `arcs`,
// the first whose character is not below c, or the last, by a binary search
// whose steps depend on the count only, not on the comparisons, which a
// processor cannot predict.
inline const uint32_t* first_not_below(const uint32_t* arcs, uint32_t count, uint32_t c) {
  for (uint32_t size = count; size > 1; size -= size / 2) {
    uint32_t const half = size / 2;
    uint32_t const below = arcs[WalkState::kArcWords * (half - 1)] < c ? 1 : 0;
    arcs += WalkState::kArcWords * half * below;
  }
  return arcs;
}

// The sorted literals of a kSingleMatch state whose arcs are the words
// [first, end) of `table`, and those of them that read `c`.
struct Literals {
  const uint32_t* begin;
  const uint32_t* end;
  const uint32_t* group;
  const uint32_t* group_end;
};
inline Literals literals_reading(const uint32_t* table, WalkState compact, uint32_t first,
                                 uint32_t end, uint32_t c) {
  uint32_t const others = WalkState::kArcWords * compact.others();
  bool const others_last = compact.others_last();
  Literals found;
  found.begin = table + first + (others_last ? 0 : others);
  found.end = table + end - (others_last ? others : 0);
  found.group = found.end;
  if ((compact.flags() & WalkState::kDirect) != 0) {
    int const at = compact.direct_arc(c);
    if (at >= 0) found.group = found.begin + WalkState::kArcWords * static_cast<uint32_t>(at);
  } else if (found.begin != found.end) {
    const uint32_t* const group = first_not_below(
        found.begin, static_cast<uint32_t>(found.end - found.begin) / WalkState::kArcWords, c);
    if (*group == c) found.group = group;
  }
  found.group_end = found.group;
  while (found.group_end != found.end && *found.group_end == c) {
    found.group_end += WalkState::kArcWords;
  }
  return found;
}

// The walk shared by both families: a depth-first search over the AFst's walk
// table. `Rules` says where a match may end (can_end), records matches
// (record, false to stop the walk), extends a path's reading by an output
// (extend), counts steps (step), and whether a final marker leads on
// (kFinalMarkerLeadsOn).
//
// A target is entered only when something can still be found there: before
// the end of the text, only when an arc that reads text can be reached from
// it through arcs that read nothing; where a match may end, only when it has
// an arc that reads nothing. Otherwise nothing there could read on or end a
// match (WalkArc's target bits).
template <class Input, class Rules>
class Walk {
 public:
  using Position = typename Input::Position;
  using Item = StateItem<Position>;

  Walk(const AFst& afst, const Input& input, std::vector<Item>& items, ReadingBuffer& reading,
       Rules& rules)
      : afst_(afst),
        table_(afst.table()),
        input_(input),
        items_(items),
        reading_(reading),
        rules_(rules) {}

  void run() {
    items_.clear();
    if (afst_.start_ref() == AFst::kNoState) return;
    reading_.cut(0);
    open(afst_.start_ref(), input_.begin(), kNoOutput, false);
    while (!items_.empty()) {
      if (!rules_.step()) {
        items_.clear();
        return;
      }
      Item& top = items_.back();
      if (top.next_arc == top.end_arc) {
        if (!turn_to_later_arcs(top)) items_.pop_back();
        continue;
      }
      WalkArc const arc{table_ + top.next_arc};
      top.next_arc += WalkState::kArcWords;
      if (arc.match() == top.c) {
        take(arc, top.after);
        continue;
      }
      if (arc.match() < AFst::kSpecialMatch) continue;
      Position const position = top.position;
      Position const after = top.after;
      uint32_t const c = top.c;
      switch (arc.special_kind()) {
        case InputSymbolKind::skip:
          break;
        case InputSymbolKind::epsilon:
          take(arc, position);
          break;
        case InputSymbolKind::literal: {
          Position spelt;
          if (input_.spells(position, afst_.input_symbols()[arc.special_label()], &spelt)) {
            take(arc, spelt);
          }
          break;
        }
        case InputSymbolKind::any:
          if (c != kEndOfText && c != ' ') take(arc, after);
          break;
        case InputSymbolKind::character_class:
          if (c != kEndOfText &&
              qor::string::check_character_class(
                  static_cast<int32_t>(c), afst_.input_symbols()[arc.special_label()])) {
            take(arc, after);
          }
          break;
        case InputSymbolKind::marker:
          marker(arc, position);
          break;
      }
    }
  }

 private:
  // An arc that read the text up to `at`, or nothing (at the same position).
  void take(WalkArc arc, Position at) {
    bool const ends_here = rules_.can_end(input_, at);
    if (arc.target_final() && ends_here && !rules_.record(arc.olabel(), at)) return;
    enter(arc, at, ends_here);
  }

  // A marker leads on while its target is not final; a final one counts only
  // where a match may end, and there only an end marker.
  void marker(WalkArc arc, Position position) {
    bool const ends_here = rules_.can_end(input_, position);
    if (!arc.target_final()) {
      enter(arc, position, ends_here);
      return;
    }
    if (!ends_here || !afst_.is_end_marker(arc.special_label())) return;
    if (!rules_.record(arc.olabel(), position)) return;
    if (Rules::kFinalMarkerLeadsOn) enter(arc, position, ends_here);
  }

  // Opens the arc's target at `at` on top of the entry whose arc it is,
  // unless nothing can be found there or that closes a loop of arcs that
  // read nothing (see the top of this file).
  void enter(WalkArc arc, Position at, bool ends_here) {
    uint32_t const target = arc.words[2];
    bool const useful = (!input_.at_end(at) && (target & WalkArc::kTargetReadsOn) != 0) ||
                        (ends_here && (target & WalkArc::kTargetEpsilon) != 0);
    if (!useful) return;
    StateRef state = target & WalkArc::kTargetMask;
    for (auto item = items_.rbegin(); item != items_.rend() && item->position == at; ++item) {
      if (item->state == state) return;
    }
    Item const& parent = items_.back();
    // Once the walk has read past it, an entry with no arc left to try is
    // asked for nothing again (the loop test above looks at one position),
    // unless a reading is read again from the whole path: the target takes
    // its place.
    bool const replace = at != parent.position && parent.next_arc == parent.end_arc &&
                         parent.later_arc == parent.later_end && !rules_.keeps_path();
    reading_.cut(parent.reading_size);
    bool rebuild = parent.rebuild;
    rules_.extend(reading_, arc.olabel(), rebuild);
    if (replace) items_.pop_back();
    int32_t output = arc.olabel();
    if (!rules_.keeps_path()) {
      for (Passage passage; (passage = pass(state, at, output, rebuild)) != Passage::kOpen;) {
        if (passage == Passage::kStop) {
          items_.clear();
          return;
        }
      }
    }
    open(state, at, output, rebuild);
  }

  // A state where one arc only is left to try, an arc that reads one
  // character (a state of one such arc, or of sorted literals where one reads
  // the character there and the other arcs are not tried), is passed by when
  // that arc matches: the walk would open the state only to try the arc,
  // enter its target and let the target take the state's place (see enter),
  // so the target comes in its place at once, with the step the walk counts
  // for trying the arc. Otherwise (the arc does not match, a match is
  // recorded there, or the target is not entered) the state is opened as any
  // other, to do what it does.
  enum class Passage { kOpen, kPassed, kStop };
  static constexpr uint32_t kOneCharacterState =
      1u << WalkState::kFlagBits | WalkState::kReadsText | WalkState::kSingleMatch;
  Passage pass(StateRef& state, Position& at, int32_t& output, bool& rebuild) {
    WalkState const compact = afst_.walk_state(state);
    uint32_t const header = compact.words[0];
    if ((header & WalkState::kSingleMatch) == 0 || input_.at_end(at)) return Passage::kOpen;
    Position after;
    uint32_t const c = input_.read(at, &after);
    const uint32_t* arc = compact.words + 1;  // where a state of one arc has it
    if ((header & ~uint32_t{WalkState::kFinal}) == kOneCharacterState) {
      if (*arc != c) return Passage::kOpen;
    } else {
      if ((header & WalkState::kSplit) != 0 &&
          ((header & WalkState::kQuietBeforeEnd) == 0 || Rules::can_end(input_, at))) {
        return Passage::kOpen;
      }
      uint32_t const first = state + compact.arcs_offset();
      uint32_t const end = first + WalkState::kArcWords * compact.arc_count();
      Literals const found = literals_reading(table_, compact, first, end, c);
      if (found.group_end - found.group != WalkState::kArcWords) return Passage::kOpen;
      arc = found.group;
    }
    uint32_t const target = arc[2];
    bool const ends_here = rules_.can_end(input_, after);
    bool const useful = (!input_.at_end(after) && (target & WalkArc::kTargetReadsOn) != 0) ||
                        (ends_here && (target & WalkArc::kTargetEpsilon) != 0);
    if (!useful || (ends_here && (target & WalkArc::kTargetFinal) != 0)) return Passage::kOpen;
    if (!rules_.step()) return Passage::kStop;
    output = static_cast<int32_t>(arc[1]);
    rules_.extend(reading_, output, rebuild);
    state = target & WalkArc::kTargetMask;
    at = after;
    return Passage::kPassed;
  }

  // Pushes `state` at `position`. In a state of sorted literals, only those
  // that read the character there are left to try, with the other arcs
  // before or after them.
  void open(StateRef state, Position position, int32_t output, bool rebuild) {
    WalkState const compact = afst_.walk_state(state);
    uint32_t const flags = compact.flags();
    // Filled in place: a copy of an entry built aside costs more than the rest.
    Item& entry = items_.emplace_back();
    entry.state = state;
    entry.reading_size = reading_.size();
    entry.position = position;
    entry.after = position;
    entry.c = kNotRead;
    entry.output = output;
    entry.rebuild = rebuild;
    uint32_t const first = state + compact.arcs_offset();
    uint32_t const end = first + WalkState::kArcWords * compact.arc_count();
    entry.next_arc = first;
    entry.end_arc = end;
    entry.later_arc = end;
    entry.later_end = end;
    if ((flags & WalkState::kReadsText) == 0) return;
    entry.c = input_.at_end(position) ? kEndOfText : input_.read(position, &entry.after);
    // A state of one arc (most of a lexicon's) needs no search: the loop
    // compares its arc with the character.
    if ((flags & WalkState::kSingleMatch) == 0 || end - first == WalkState::kArcWords) return;
    uint32_t const others = compact.others();
    bool const others_last = compact.others_last();
    Literals const found = literals_reading(table_, compact, first, end, entry.c);
    const uint32_t* const literals = found.begin;
    const uint32_t* const literals_end = found.end;
    const uint32_t* const group = found.group;
    const uint32_t* const group_end = found.group_end;
    // The walk enters the first matching arc's target next: start loading it
    // while the rest of this entry is filled in.
    if (group != group_end) __builtin_prefetch(table_ + (group[2] & WalkArc::kTargetMask));
    auto const index = [&](const uint32_t* at) { return static_cast<uint32_t>(at - table_); };
    if ((flags & WalkState::kQuietBeforeEnd) != 0 && !Rules::can_end(input_, position)) {
      entry.next_arc = index(group);
      entry.end_arc = index(group_end);
    } else if (others_last || others == 0) {
      entry.next_arc = index(group);
      entry.end_arc = index(group_end);
      entry.later_arc = index(literals_end);
    } else {
      entry.end_arc = index(literals);
      entry.later_arc = index(group);
      entry.later_end = index(group_end);
    }
  }

  const AFst& afst_;
  const uint32_t* const table_;
  const Input& input_;
  std::vector<Item>& items_;
  ReadingBuffer& reading_;
  Rules& rules_;
};

// The start of `text` for a log line: at most `limit` bytes, cut on a
// character boundary.
inline std::string_view preview(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80) --limit;
  return text.substr(0, limit);
}

// Counts the steps of one walk (a state left or an arc tried) up to a cap,
// and says in a debug message of the runtime when a limit cut the walk short.
class StepCounter {
 public:
  // `walk` names the walk in the message.
  StepCounter(int max_steps, std::string_view text, const char* walk = "lexicon walk")
      : max_steps_(max_steps), text_(text), walk_(walk) {}

  // False, after the debug message, once the cap is reached.
  bool step() {
    if (steps_ < max_steps_) {
      ++steps_;
      return true;
    }
    report_truncation("steps");
    return false;
  }

  // For a walk that counts its steps itself: it stopped at `limit` after
  // `steps` steps; says so as step() would.
  void report_stop(const char* limit, int steps) {
    steps_ = steps;
    report_truncation(limit);
  }

  void report_truncation(const char* limit) const {
    qor::wlog::log(qor::wlog::kRuntime, qor::wlog::kDebug, [&](std::ostream& out) {
      out << "[AFST] " << walk_ << " stopped at its limit of " << limit << " after " << steps_
          << " steps, keeping the matches found so far; text begins \"" << preview(text_, 40)
          << "\"";
    });
  }

 private:
  int const max_steps_;
  int steps_ = 0;
  std::string_view const text_;
  const char* const walk_;
};

// ---- The table walk ------------------------------------------------------------

// An entry of the table walk's stack: a state on the path that has arcs left
// to try, or that an arc reading nothing left (the loop test needs every
// state of the path at the current position).
struct WordFrame {
  StateRef state;
  uint32_t position;  // the index of a character of the text
  uint32_t next_arc;  // the next arc to try, an index into AFst::table()
  uint32_t end_arc;
  uint32_t later_arc;  // a second range of arcs, tried after the first
  uint32_t later_end;
  uint32_t reading_size;
};

// The character at the index of a malformed sequence; no arc's first word.
constexpr uint32_t kMalformed = 0xFFFFFFFD;

// The stack, the decoded text and the reading buffer of the table walks on
// one thread (see WalkScratch). The stack's vector is storage only: its size
// is the room the walk has.
struct WordWalkScratch {
  std::vector<WordFrame> frames;
  std::vector<uint32_t> chars;  // the text's code points, then kEndOfText or kMalformed
  std::string reading;

  static WordWalkScratch& of_this_thread() {
    thread_local WordWalkScratch scratch;
    return scratch;
  }

 private:
  WordWalkScratch() : frames(kReservedStackEntries) {}
};

// The whole-word family's rules for TableWalk (those of AFSTArcMatcher over
// a network without "in" outputs): a match reads the whole word, an "input"
// output is the whole word, a final end marker leads on, and the walk is
// capped at 100,000 steps. The word is decoded whole before the walk.
template <class Collector>
struct WholeWordRules {
  static constexpr int kMaxSteps = kWholeWordMaxSteps;
  static constexpr bool kWholeWord = true;
  static bool can_end_before(uint32_t c) { return c == kEndOfText; }

  // `offset` gives the end's byte offset; a whole word's match ends at its end.
  template <class Offset>
  bool record(std::string_view reading, Offset /*offset*/) {
    collector.add(reading);
    return true;
  }

  Collector& collector;
};

// The prefix family's (ArcMatcher's): a match ends where EndPolicy lets it,
// outputs are plain texts, a final end marker leads nowhere, the collector
// may stop the walk, and the walk is capped at 10,000 steps. The text, which
// may run to the end of a document, is decoded as far as the walk reads it.
template <class EndPolicy, class Collector>
struct PrefixRules {
  static constexpr int kMaxSteps = 10000;
  static constexpr bool kWholeWord = false;
  static bool can_end_before(uint32_t c) { return EndPolicy::allows_before(c); }

  template <class Offset>
  bool record(std::string_view reading, Offset offset) {
    return collector.add(static_cast<int>(offset()), reading);
  }

  Collector& collector;
};

// The walk of AFSTArcMatcher (over networks without "in" outputs, whose
// readings follow their paths as they are walked) and of ArcMatcher over a
// UTF-8 text, by the rules of `Rules` (WholeWordRules, PrefixRules): the
// same arcs of the same table tried in the same order as the general walk,
// so the same readings come in the same order, but cut down to what such a
// text needs:
// - the text is decoded into code points ahead of the walk; positions are
//   character indexes. Malformed UTF-8 stops the decoding, and the error it
//   raised is raised again only if the walk comes to read the character
//   there, as the general walk would;
// - a state where only one arc, reading the character there, can match (a
//   state of one literal, or sorted literals of which one reads the
//   character and no other arc is to be tried) gets no stack entry: the walk
//   goes straight on to the target. Only states with several arcs to try,
//   and those left through an arc that reads nothing, are pushed, and an
//   entry with no arc left is dropped once an arc has read past it;
// - the reading grows in one buffer as the walk descends;
// - what the loop reads on every step (the tables, the decoded text, the
//   stack's bounds, the reading buffer) is kept in locals: the reading is
//   written through char pointers, which may alias any member.
// Steps (a state entered, an arc tried from the stack, an entry dropped) are
// counted against the rules' cap.
template <class Rules>
class TableWalk {
 public:
  TableWalk(const AFst& afst, std::string_view text, Rules rules)
      : afst_(afst),
        text_(text),
        scratch_(WordWalkScratch::of_this_thread()),
        rules_(rules),
        steps_(Rules::kMaxSteps, text) {}

  void run() {
    if (afst_.start_ref() == AFst::kNoState) return;
    const uint32_t* const table = afst_.table();
    const AFst::OutputText* const texts = afst_.output_texts();
    const char* const output_chars = afst_.output_chars();
    ReadingBuffer reading(scratch_.reading);
    Decoded text = decode_through(Decoded{nullptr, 0, kNoEnd},
                                  Rules::kWholeWord ? text_.size() : kDecodeAhead);
    Stack stack = Stack::over(scratch_.frames, 0);
    StateRef state = afst_.start_ref();
    uint32_t at = 0;
    bool entering = true;  // else: the next arc of the top entry
    for (int steps_left = Rules::kMaxSteps;;) {
      if (steps_left-- == 0) {
        steps_.report_stop("steps", Rules::kMaxSteps);
        return;
      }
      uint32_t from;
      uint32_t to;
      const uint32_t* arc;
      if (entering) {
        arc = open(table, text, stack, reading.size(), state, at);
        if (arc == nullptr) {
          entering = false;
          continue;
        }
        from = at;
        to = at + 1;
      } else {
        if (stack.top == stack.bottom) return;
        WordFrame& top = stack.top[-1];
        if (top.next_arc == top.end_arc) {
          if (!turn_to_later_arcs(top)) --stack.top;
          continue;
        }
        arc = table + top.next_arc;
        top.next_arc += WalkState::kArcWords;
        from = top.position;
        to = arc_reaches(arc, text, from);
        if (to == kNotTaken) continue;
        reading.cut(top.reading_size);
        if (to != from && top.next_arc == top.end_arc && top.later_arc == top.later_end) {
          --stack.top;
        }
      }
      if (!Rules::kWholeWord && to >= text.count) text = decode_through(text, to + kDecodeAhead);
      uint32_t const target = arc[2];
      extend(reading, texts, output_chars, arc[1]);
      bool const ends = Rules::kWholeWord ? to == text.end : Rules::can_end_before(text.chars[to]);
      if ((target & WalkArc::kTargetFinal) != 0 && ends &&
          !rules_.record(reading.view(), [&] { return byte_offset(to); })) {
        steps_.report_stop("matches", Rules::kMaxSteps - steps_left);
        return;
      }
      // Enter the target only when something can still be found there.
      bool useful = (to != text.end && (target & WalkArc::kTargetReadsOn) != 0) ||
                    (ends && (target & WalkArc::kTargetEpsilon) != 0);
      if (!Rules::kWholeWord && arc[0] >= AFst::kSpecialMatch &&
          WalkArc{arc}.special_kind() == InputSymbolKind::marker &&
          (target & WalkArc::kTargetFinal) != 0) {
        useful = false;  // a final marker of a prefix leads nowhere
      }
      state = target & WalkArc::kTargetMask;
      entering = useful && (to != from || !closes_loop(stack, state, from));
      at = to;
    }
  }

 private:
  static constexpr uint32_t kNotTaken = 0xFFFFFFFF;
  // No index ends the text: it is malformed, or not decoded to its end yet.
  static constexpr uint32_t kNoEnd = 0xFFFFFFFE;
  // Every character up to the end (or a malformed sequence) is decoded.
  static constexpr uint32_t kAllDecoded = 0xFFFFFFFF;
  // A prefix walk decodes this many characters past the one it needs.
  static constexpr size_t kDecodeAhead = 32;

  // The decoded text: `count` characters known (kAllDecoded once the end or
  // a malformed sequence is reached), and the index of the end (kNoEnd while
  // unknown or where the text is malformed).
  struct Decoded {
    uint32_t* chars;
    uint32_t count;
    uint32_t end;
  };

  // The stack's entries are [bottom, top), with room up to limit.
  struct Stack {
    WordFrame* bottom;
    WordFrame* top;
    WordFrame* limit;

    static Stack over(std::vector<WordFrame>& frames, size_t used) {
      return Stack{frames.data(), frames.data() + used, frames.data() + frames.size()};
    }
  };

  // Decodes the text up to the character of index `last` at least, or to
  // its end or a malformed sequence; a whole word entirely. Runs of ASCII
  // are widened eight (then four) bytes at a time.
  Decoded decode_through(Decoded decoded, size_t last) {
    const char* p = text_.data() + decoded_bytes_;
    const char* const end = text_.data() + text_.size();
    // A character takes a byte at least.
    size_t const limit = std::min(last + 1, decoded.count + static_cast<size_t>(end - p));
    std::vector<uint32_t>& storage = scratch_.chars;
    if (storage.size() < limit + 1) storage.resize(std::max(limit + 1, 2 * storage.size()));
    uint32_t* const chars = storage.data();
    size_t k = decoded.count;
    while (limit - k >= 8) {
      uint64_t block;
      std::memcpy(&block, p, 8);
      if ((block & 0x8080808080808080u) != 0) break;
      for (int i = 0; i < 8; ++i) chars[k + i] = static_cast<unsigned char>(p[i]);
      k += 8;
      p += 8;
    }
    if (limit - k >= 4) {
      uint32_t block;
      std::memcpy(&block, p, 4);
      if ((block & 0x80808080u) == 0) {
        for (int i = 0; i < 4; ++i) chars[k + i] = static_cast<unsigned char>(p[i]);
        k += 4;
        p += 4;
      }
    }
    for (; k < limit && p != end; ++k) {
      if (static_cast<unsigned char>(*p) < 0x80) {
        chars[k] = static_cast<unsigned char>(*p++);
        continue;
      }
      try {
        chars[k] = qor::string::unicode::next(p, end);
      } catch (...) {
        malformed_ = std::current_exception();
        chars[k] = kMalformed;
        return Decoded{chars, kAllDecoded, kNoEnd};
      }
    }
    decoded_bytes_ = static_cast<size_t>(p - text_.data());
    if (p != end) return Decoded{chars, static_cast<uint32_t>(k), kNoEnd};
    chars[k] = kEndOfText;
    return Decoded{chars, kAllDecoded, static_cast<uint32_t>(k)};
  }

  // Makes the entry of `state` entered at `at`; returns the one arc to take
  // instead when no entry is needed, or nullptr. Inlined into the walk's
  // loop: a call of its own saves and restores more than most states cost.
  __attribute__((always_inline)) const uint32_t* open(const uint32_t* table, const Decoded& text,
                                                      Stack& stack, uint32_t reading_size,
                                                      StateRef state, uint32_t at) {
    const uint32_t* const words = table + state;
    uint32_t const header = words[0];
    uint32_t const c = text.chars[at];
    if (c == kMalformed && (header & WalkState::kReadsText) != 0) raise_malformed();
    // A state of one literal, most of a lexicon's: its arc, when it reads c.
    if ((header & ~uint32_t{WalkState::kFinal}) == kOneLiteral) {
      return words[1] == c ? words + 1 : nullptr;
    }
    uint32_t const count = header >> WalkState::kFlagBits;
    auto const index = [&](const uint32_t* arc) { return static_cast<uint32_t>(arc - table); };
    auto const push = [&](uint32_t next, uint32_t end, uint32_t later, uint32_t later_end) {
      if (stack.top == stack.limit) stack = grow(stack);
      *stack.top++ = WordFrame{state, at, next, end, later, later_end, reading_size};
    };
    // Only a state of sorted literals has other words around its arcs.
    if ((header & WalkState::kSingleMatch) == 0) {
      uint32_t const end = state + 1 + WalkState::kArcWords * count;
      push(state + 1, end, end, end);
      return nullptr;
    }
    uint32_t other_arcs = 0;
    bool others_last = false;
    const uint32_t* arcs = words + 1;
    if ((header & WalkState::kSplit) != 0) {
      other_arcs = words[1] & 0x7FFFFFFF;
      others_last = (words[1] >> 31) != 0;
      ++arcs;
    }
    const uint32_t* const direct = arcs;  // the direct index, when there is one
    if ((header & WalkState::kDirect) != 0) arcs += WalkState::direct_words(direct[0]);
    uint32_t const others = WalkState::kArcWords * other_arcs;
    const uint32_t* const end = arcs + WalkState::kArcWords * count;
    const uint32_t* const literals = others_last ? arcs : arcs + others;
    const uint32_t* const literals_end = others_last ? end - others : end;
    if (at == text.end) {
      // Only the arcs besides the sorted literals can be taken here.
      if (others == 0) return nullptr;
      push(index(others_last ? literals_end : arcs), index(others_last ? end : literals),
           index(end), index(end));
      return nullptr;
    }
    const uint32_t* group = literals_end;
    if ((header & WalkState::kDirect) != 0) {
      uint32_t const offset = c - (direct[0] & WalkState::kDirectLowest);
      if (offset < direct[0] >> WalkState::kDirectSpanShift) {
        uint32_t const first = reinterpret_cast<const unsigned char*>(direct + 1)[offset];
        if (first != 0) group = literals + WalkState::kArcWords * (first - 1);
      }
    } else {
      const uint32_t* const found = first_not_below(literals, count - other_arcs, c);
      if (*found == c) group = found;
    }
    // Where a match may not end, a quiet state's other arcs lead nowhere.
    bool const only_literals =
        others == 0 ||
        ((header & WalkState::kQuietBeforeEnd) != 0 && !Rules::can_end_before(c));
    if (group == literals_end) {
      if (only_literals) return nullptr;
    } else if (only_literals &&
               (group + WalkState::kArcWords == literals_end || group[WalkState::kArcWords] != c)) {
      return group;  // the one arc that can match
    }
    const uint32_t* group_end = group;
    while (group_end != literals_end && *group_end == c) group_end += WalkState::kArcWords;
    if (only_literals) {
      push(index(group), index(group_end), index(group_end), index(group_end));
    } else if (others_last) {
      push(index(group), index(group_end), index(literals_end), index(end));
    } else {
      push(index(arcs), index(literals), index(group), index(group_end));
    }
    return nullptr;
  }

  static constexpr uint32_t kOneLiteral =
      1u << WalkState::kFlagBits | WalkState::kReadsText | WalkState::kSingleMatch;

  Stack grow(Stack stack) {
    size_t const used = static_cast<size_t>(stack.top - stack.bottom);
    scratch_.frames.resize(2 * scratch_.frames.size());
    return Stack::over(scratch_.frames, used);
  }

  [[noreturn]] void raise_malformed() const { std::rethrow_exception(malformed_); }

  // Where an arc tried at `at` takes the walk (`at` itself when it reads
  // nothing), or kNotTaken.
  uint32_t arc_reaches(const uint32_t* arc, const Decoded& text, uint32_t at) const {
    uint32_t const c = text.chars[at];
    if (arc[0] == c) return at + 1;
    if (arc[0] < AFst::kSpecialMatch) return kNotTaken;
    WalkArc const special{arc};
    switch (special.special_kind()) {
      case InputSymbolKind::skip:
        return kNotTaken;
      case InputSymbolKind::epsilon:
        return at;
      case InputSymbolKind::literal:
        return spelt(afst_.input_symbols()[special.special_label()], at);
      case InputSymbolKind::any:
        return c != kEndOfText && c != ' ' ? at + 1 : kNotTaken;
      case InputSymbolKind::character_class:
        return c != kEndOfText && qor::string::check_character_class(
                                      static_cast<int32_t>(c),
                                      afst_.input_symbols()[special.special_label()])
                   ? at + 1
                   : kNotTaken;
      case InputSymbolKind::marker: {
        // A marker leads on while its target is not final; a final one
        // counts only where a match may end, and there only an end marker.
        if (!special.target_final()) return at;
        bool const ends = Rules::kWholeWord ? at == text.end : Rules::can_end_before(c);
        return ends && afst_.is_end_marker(special.special_label()) ? at : kNotTaken;
      }
    }
    return kNotTaken;
  }

  // The index after `symbol` when the text spells it at `at`, ending on a
  // character boundary; kNotTaken otherwise.
  uint32_t spelt(const std::string& symbol, uint32_t at) const {
    size_t const from = byte_offset(at);
    size_t const next = from + symbol.size();
    if (next > text_.size() || text_.compare(from, symbol.size(), symbol) != 0) return kNotTaken;
    if (next != text_.size() && (static_cast<unsigned char>(text_[next]) & 0xC0) == 0x80) {
      return kNotTaken;
    }
    // The symbol is well-formed: count its characters.
    uint32_t after = at;
    for (size_t byte = from; byte < next; byte += sequence_length(text_[byte])) ++after;
    return after;
  }

  // The byte offset of the character of index `at`; the characters before
  // it were decoded, so they are well-formed.
  size_t byte_offset(uint32_t at) const {
    size_t offset = 0;
    for (uint32_t k = 0; k < at; ++k) offset += sequence_length(text_[offset]);
    return offset;
  }

  // The bytes of the well-formed sequence that `lead` begins.
  static size_t sequence_length(char lead) {
    auto const byte = static_cast<unsigned char>(lead);
    return byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
  }

  // Outputs are texts, "eps" one of no bytes; for a whole word, "input" is
  // the word when the reading is still empty.
  void extend(ReadingBuffer& reading, const AFst::OutputText* texts, const char* output_chars,
              uint32_t output) const {
    AFst::OutputText const text = texts[output];
    if (!Rules::kWholeWord || text.kind != OutputSymbolKind::input) {
      reading.append(output_chars, text);
    } else if (reading.size() == 0) {
      reading.assign(text_);
    }
  }

  // Whether `state` is on the path at `at` already: arcs that read nothing
  // would lead round in a loop.
  static bool closes_loop(const Stack& stack, StateRef state, uint32_t at) {
    for (const WordFrame* frame = stack.top; frame != stack.bottom && frame[-1].position == at;
         --frame) {
      if (frame[-1].state == state) return true;
    }
    return false;
  }

  const AFst& afst_;
  std::string_view const text_;
  WordWalkScratch& scratch_;
  Rules rules_;
  StepCounter steps_;
  size_t decoded_bytes_ = 0;
  std::exception_ptr malformed_;
};

}  // namespace detail

// ---- Collectors ------------------------------------------------------------

// Readings in ascending byte order, each once.
class DefaultResultCollector {
 public:
  void add(std::string_view reading) {
    // Most words have a few readings: grow once, not per reading.
    if (results_.capacity() == 0) results_.reserve(4);
    // Readings mostly come in order: append without a search then.
    if (results_.empty() || results_.back() < reading) {
      results_.emplace_back(reading);
      return;
    }
    auto const place = std::lower_bound(results_.begin(), results_.end(), reading);
    if (*place != reading) results_.emplace(place, reading);
  }
  std::vector<std::string>& results() { return results_; }

 private:
  std::vector<std::string> results_;
};

// Readings in the order found, duplicates kept.
class ResultCollectorUnsorted {
 public:
  void add(std::string_view reading) { results_.emplace_back(reading); }
  std::vector<std::string>& results() { return results_; }

 private:
  std::vector<std::string> results_;
};

// (end offset, reading) pairs in the order found. Asked for a match while it
// holds more than kMaxResults - 1 pairs, it stops the walk instead, so it
// never holds more than kMaxResults.
template <class Container = std::vector<std::pair<int, std::string>>>
class EndOffsetResultCollector {
 public:
  static constexpr size_t kMaxResults = 21;

  // False when the walk is to stop; the match is then not kept.
  bool add(int end_offset, std::string_view reading) {
    if (results_.size() >= kMaxResults) return false;
    results_.emplace_back(end_offset, std::string(reading));
    return true;
  }
  Container& results() { return results_; }

 private:
  Container results_;
};

// ---- End policies of the plain family -----------------------------------------

// A match may end anywhere.
struct AlwasyTrueEndPolicy {
  template <class Input>
  static bool allows(const Input&, typename Input::Position) {
    return true;
  }
  // The same before the decoded character `next` (kEndOfText at the end).
  static bool allows_before(uint32_t /*next*/) { return true; }
};

// A match may end only at the end of the text or before a space U+0020.
struct SpaceEndPolicy {
  template <class Input>
  static bool allows(const Input& input, typename Input::Position position) {
    return input.at_end(position) || input.space_at(position);
  }
  static bool allows_before(uint32_t next) { return next == kEndOfText || next == ' '; }
};

// ---- The AFst family ---------------------------------------------------------

// Arc rules of whole-text matching. A match is recorded when an arc whose
// target is final leaves the position at the end of the text. A walk stops
// after kMaxSteps steps, keeping the readings found so far, and says so in a
// debug message of the runtime: no word of a real lexicon comes near the cap
// (its walk follows the word's few paths), but a network whose paths
// multiply, two arcs reading the same letter in a loop say, would otherwise
// take time exponential in the word's length. Its reading is
// built from the outputs along the path, with a cursor over the pieces of
// text the path's arcs read, in order:
//   "input"  the whole text, when the reading is still empty;
//   "eps"    nothing;
//   "in"     the piece under the cursor (the character, or the characters
//            of a longer literal, that its arc read); the cursor moves on;
//   text     appended; the cursor moves on.
// The cursor lets outputs that determinisation moved behind their inputs
// still repeat the right characters.
// A path with an "in" output, whose piece may lie further on, is read again
// whole at its match; other paths' readings follow them as they are walked.
template <class Input, class Collector>
class AFSTArcMatcher {
 public:
  using Position = typename Input::Position;
  static constexpr int kMaxSteps = kWholeWordMaxSteps;
  static constexpr bool kFinalMarkerLeadsOn = true;

  // `reading` is the walk's buffer; `rebuilt` one for readings read whole.
  AFSTArcMatcher(const AFst& afst, const Input& input, std::vector<StateItem<Position>>& items,
                 Collector& collector, detail::ReadingBuffer& reading, std::string& rebuilt)
      : afst_(afst),
        input_(input),
        items_(items),
        collector_(collector),
        reading_(reading),
        rebuilt_(rebuilt),
        steps_(kMaxSteps, input.whole()) {}

  bool step() { return steps_.step(); }
  // Whether a match needs the path's entries until it is recorded: this
  // walk runs over networks with "in" outputs only (see AFSTBaseMatcher).
  static constexpr bool keeps_path() { return true; }

  static bool can_end(const Input& input, Position position) { return input.at_end(position); }

  void extend(detail::ReadingBuffer& reading, int32_t output, bool& rebuild) const {
    AFst::OutputText const text = afst_.output_texts()[output];
    switch (text.kind) {
      case OutputSymbolKind::text:
        reading.append(afst_.output_chars(), text);
        break;
      case OutputSymbolKind::input:
        if (reading.size() == 0) reading.assign(input_.whole());
        break;
      case OutputSymbolKind::in:
        rebuild = true;
        break;
      case OutputSymbolKind::epsilon:
        break;
    }
  }

  // The match of the path on the stack followed by an arc with output
  // `last_output` that ends at `end`, the end of the text.
  bool record(int32_t last_output, Position end) {
    StateItem<Position> const& top = items_.back();
    bool rebuild = top.rebuild;
    reading_.cut(top.reading_size);
    extend(reading_, last_output, rebuild);
    if (rebuild) {
      rebuild_reading(last_output, end);
      collector_.add(rebuilt_);
    } else {
      collector_.add(reading_.view());
    }
    return true;
  }

 private:
  // The reading of the whole path, with the cursor over the pieces of text
  // that its arcs read.
  void rebuild_reading(int32_t last_output, Position end) {
    size_t const arcs = items_.size();  // the path's arcs: items 1 .. arcs-1, then the last arc
    auto position_before = [&](size_t arc) { return items_[arc - 1].position; };
    auto position_after = [&](size_t arc) { return arc < arcs ? items_[arc].position : end; };
    size_t cursor = 1;
    // Moves the cursor to the next arc that read something; false when none is left.
    auto piece_left = [&]() {
      while (cursor <= arcs && position_after(cursor) == position_before(cursor)) ++cursor;
      return cursor <= arcs;
    };
    rebuilt_.clear();
    for (size_t arc = 1; arc <= arcs; ++arc) {
      int32_t const label = arc < arcs ? items_[arc].output : last_output;
      switch (afst_.output_kind(label)) {
        case OutputSymbolKind::input:
          if (rebuilt_.empty()) rebuilt_.assign(input_.whole());
          break;
        case OutputSymbolKind::in:
          if (piece_left()) {
            rebuilt_.append(input_.text(position_before(cursor), position_after(cursor)));
            ++cursor;
          }
          break;
        case OutputSymbolKind::text:
          rebuilt_.append(afst_.output_symbols()[label]);
          if (piece_left()) ++cursor;
          break;
        case OutputSymbolKind::epsilon:
          break;
      }
    }
  }

  const AFst& afst_;
  const Input& input_;
  std::vector<StateItem<Position>>& items_;
  Collector& collector_;
  detail::ReadingBuffer& reading_;
  std::string& rebuilt_;
  detail::StepCounter steps_;
};

// Whole-text matching over an AFst into a collector it owns, which is kept
// between calls and never cleared by a walk.
template <class Collector>
class AFSTBaseMatcher {
 public:
  explicit AFSTBaseMatcher(const AFst& afst) : afst_(afst) {
    afst_.require_labels_within_tables();
  }

  void match(std::string_view text) {
    // Without "in" outputs, a reading follows its path as it is walked.
    if (!afst_.has_in_output()) {
      using Rules = detail::WholeWordRules<Collector>;
      detail::TableWalk<Rules>(afst_, text, Rules{collector_}).run();
    } else {
      general_match(text);
    }
  }

  Collector& collector() { return collector_; }

 private:
  // Out of line: the table walk's callers do not pay for its frame.
  __attribute__((noinline)) void general_match(std::string_view text) {
    Utf8Input const input(text);
    using Rules = AFSTArcMatcher<Utf8Input, Collector>;
    auto& scratch = WalkScratch<Utf8Input::Position>::of_this_thread();
    detail::ReadingBuffer reading(scratch.reading);
    Rules rules(afst_, input, scratch.items, collector_, reading, scratch.rebuilt);
    detail::Walk<Utf8Input, Rules>(afst_, input, scratch.items, reading, rules).run();
  }

  const AFst& afst_;
  Collector collector_;
};

// ---- The plain family ----------------------------------------------------------

// Arc rules of prefix matching. A match is recorded whenever an arc reaches a
// final state at a position where `EndPolicy` lets a match end (a final
// marker only when it is an end marker, and it leads nowhere). Its reading
// is the path's outputs concatenated, leaving out "eps"; the collector gets
// it with the end position's offset. A walk stops after kMaxSteps steps (a
// state left or an arc tried) or when the collector refuses a match, and says
// so in a debug message of the runtime.
template <class Input, class EndPolicy, class Collector>
class ArcMatcher {
 public:
  using Position = typename Input::Position;
  static constexpr int kMaxSteps = 10000;
  static constexpr bool kFinalMarkerLeadsOn = false;

  ArcMatcher(const AFst& afst, const Input& input, std::vector<StateItem<Position>>& items,
             Collector& collector, detail::ReadingBuffer& reading)
      : afst_(afst),
        input_(input),
        items_(items),
        collector_(collector),
        reading_(reading),
        steps_(kMaxSteps, input.whole()) {}

  bool step() { return steps_.step(); }
  static constexpr bool keeps_path() { return false; }

  static bool can_end(const Input& input, Position position) {
    return EndPolicy::allows(input, position);
  }

  // "eps" has no text in the AFst's output texts.
  void extend(detail::ReadingBuffer& reading, int32_t output, bool&) const {
    reading.append(afst_.output_chars(), afst_.output_texts()[output]);
  }

  // False when the collector stopped the walk.
  bool record(int32_t last_output, Position end) {
    bool unused = false;
    reading_.cut(items_.back().reading_size);
    extend(reading_, last_output, unused);
    if (collector_.add(input_.offset(end), reading_.view())) return true;
    steps_.report_truncation("matches");
    items_.clear();
    return false;
  }

 private:
  const AFst& afst_;
  const Input& input_;
  std::vector<StateItem<Position>>& items_;
  Collector& collector_;
  detail::ReadingBuffer& reading_;
  detail::StepCounter steps_;
};

// Prefix matching over an AFst into a collector it owns.
template <class EndPolicy, class Collector, class Input = Utf8Input>
class BaseMatcher {
 public:
  explicit BaseMatcher(const AFst& afst) : afst_(afst) { afst_.require_labels_within_tables(); }

  void match(const Input& input) {
    if constexpr (std::is_same_v<Input, Utf8Input>) {
      using Rules = detail::PrefixRules<EndPolicy, Collector>;
      detail::TableWalk<Rules>(afst_, input.whole(), Rules{collector_}).run();
    } else {
      general_match(input);
    }
  }
  void match(const char* begin, const char* end) { match(Input(begin, end)); }

  Collector& collector() { return collector_; }

 private:
  // Out of line: the table walk's callers do not pay for its frame.
  __attribute__((noinline)) void general_match(const Input& input) {
    using Rules = ArcMatcher<Input, EndPolicy, Collector>;
    auto& scratch = WalkScratch<typename Input::Position>::of_this_thread();
    detail::ReadingBuffer reading(scratch.reading);
    Rules rules(afst_, input, scratch.items, collector_, reading);
    detail::Walk<Input, Rules>(afst_, input, scratch.items, reading, rules).run();
  }

  const AFst& afst_;
  Collector collector_;
};

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_ARC_MATCHER_H_
