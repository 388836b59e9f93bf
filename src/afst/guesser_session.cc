/*
 * Runs the depth-first guess search. lookup resets the per-guess state and loads the word into the
 * factory; descend pushes a level through LevelGuardBase, runs a search member on it, and on end()
 * runs end_level, which detects dead ends and lets check_and_apply_fixes edit the factory's word,
 * search again through search_repaired and undo the edit. collect joins the outputs held on the
 * level stack into a candidate and scores it from active_fixes_, while tried_fixes_ limits which
 * repairs a route may still try. take_step counts every arc examined, and once stopped_ is set,
 * every search loop and every push refuses, so the recursion unwinds.
 */
#include "afst/guesser_session.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "afst/afst.h"
#include "foundation/logging.h"
#include "foundation/utf8.h"

namespace qor {
namespace afst {

namespace {

constexpr std::string_view kGuessMarker = "+guess";

// The weight of a position in a candidate's score.
double fix_weight(uint32_t fix, uint32_t position) {
  // Only one kind is stored per position, so the order of tests does not mix kinds; a repair
  // weighs less than the 100 of an unrepaired position and so lowers the score, earlier positions
  // more, e.g. an insertion at byte 3 weighs 33.
  if (fix & kInsertion) return position + 30.0;
  if (fix & kTransposition) return position + 80.0;
  if (fix & kEndCompletion) return 20.0;
  if (fix & kDeletion) return position + 60.0;
  return 100.0;
}

// A state's arcs, for range-based for.
class ArcRange {
 public:
  class Iterator {
   public:
    explicit Iterator(const uint32_t* words) : words_(words) {}
    WalkArc operator*() const { return WalkArc{words_}; }
    Iterator& operator++() {
      // Arcs are stored back to back, kArcWords words each, so stepping the pointer moves to the
      // next arc.
      words_ += WalkState::kArcWords;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return words_ != other.words_; }

   private:
    const uint32_t* words_;
  };

  ArcRange(const AFst& afst, uint32_t state) {
    WalkState const compact = afst.walk_state(state);
    // The arcs start arcs_offset() words into the state's record; the end pointer lies arc_count()
    // arcs further on.
    first_ = compact.words + compact.arcs_offset();
    last_ = first_ + WalkState::kArcWords * compact.arc_count();
  }
  Iterator begin() const { return Iterator(first_); }
  Iterator end() const { return Iterator(last_); }

 private:
  const uint32_t* first_;
  const uint32_t* last_;
};

ArcRange arcs_of(const AFst& afst, uint32_t state) { return ArcRange(afst, state); }

InputSymbolKind kind_of(WalkArc arc) {
  // A match value below kSpecialMatch is a plain character; above it the label's special kind
  // decides how the arc is taken.
  return arc.match() < AFst::kSpecialMatch ? InputSymbolKind::literal : arc.special_kind();
}

// Matches no arc at the end of the word.
constexpr uint32_t kNoCharacter = 0xFFFFFFFF;

// The length in bytes of the code point at `position` (the word is valid
// UTF-8: the factory checked it and repairs move whole code points).
uint32_t code_point_length(const char* position, const char* end) {
  const char* next = position;
  // next advances its copy of the pointer by one code point; the distance moved is the code
  // point's byte length.
  qor::string::unicode::next(next, end);
  return static_cast<uint32_t>(next - position);
}

}  // namespace

// ---- Levels -----------------------------------------------------------------

LevelGuardBase::LevelGuardBase(GuesserLookupSession& session, uint32_t state, uint32_t position,
                               int32_t output, bool without_reading)
    : session_(session), item_(session.levels_.size()), pushed_(false) {
  // After the step limit nothing more is pushed; cut_short_ is already set.
  if (session.stopped_) return;
  // At the depth limit only this route is refused; other branches keep searching.
  if (item_ >= GuesserLookupSession::kMaxLevels) {
    session.cut_short_ = true;
    return;
  }
  StackItem item;
  item.state = state;
  item.position = position;
  item.output = output;
  item.without_reading = without_reading;
  // levels_ was reserved for kMaxLevels and never grows past it, so this push does not reallocate.
  session.levels_.push_back(item);
  pushed_ = true;
}

LevelGuardBase::~LevelGuardBase() {
  // Resizing to the level's own index drops it together with anything still above it.
  if (pushed_) session_.levels_.resize(item_);
}

void LevelGuardBase::end() {
  // The dead-end test runs while the level is still on the stack, so repairs can read it and push
  // their own levels above it.
  session_.end_level(item_);
  session_.levels_.resize(item_);
  pushed_ = false;
}

// ---- The searches -------------------------------------------------------------

GuesserLookupSession::GuesserLookupSession(std::shared_ptr<AFst> guesser)
    : guesser_(std::move(guesser)) {
  if (!guesser_) throw std::invalid_argument("GuesserLookup: no guesser transducer");
  guesser_->require_labels_within_tables();
  levels_.reserve(kMaxLevels);
}

GuesserLookupSession::~GuesserLookupSession() = default;

std::vector<ResultEntry>& GuesserLookupSession::lookup(std::string_view word) {
  levels_.clear();
  seen_.clear();
  results_.clear();
  steps_ = 0;
  stopped_ = false;
  cut_short_ = false;
  factory_.reset();
  factory_.emplace(word.data(), word.data() + word.size());
  // Both repair arrays cover every byte position and the end, so nothing from the previous guess
  // survives.
  tried_fixes_.fill(0);
  active_fixes_.fill(0);

  // A transducer without a start state yields no candidates.
  if (guesser_->start_ref() == AFst::kNoState) return results_;
  // The root level has no output, and its end never triggers repairs.
  descend(guesser_->start_ref(), 0, StackItem::kNoOutput, &GuesserLookupSession::lookup);
  if (cut_short_) {
    qor::wlog::log(qor::wlog::kRuntime, qor::wlog::kDebug, [&](std::ostream& out) {
      out << "[AFST] guesser search of [" << word << "] cut short after " << steps_
          << " arcs (limits: " << kMaxLevels << " levels, " << kMaxSteps << " arcs)";
    });
  }
  return results_;
}

std::string_view GuesserLookupSession::word() const {
  // Empty before the first guess.
  return factory_ ? factory_->word() : std::string_view();
}

void GuesserLookupSession::descend(uint32_t state, uint32_t position, int32_t output,
                                   Search search) {
  LevelGuardBase level(*this, state, position, output, false);
  if (!level.pushed()) return;
  (this->*search)(level.top());
  level.end();
}

void GuesserLookupSession::descend_without_reading(uint32_t state, uint32_t position,
                                                   int32_t output, Search search) {
  // Walks down the levels at this same position: a level already holding this state ends the move,
  // and the scan stops after checking the first level reached by reading. E.g. an eps loop A to B
  // to A at byte 3 finds A below and pushes nothing.
  for (size_t i = levels_.size(); i-- > 0 && levels_[i].position == position;) {
    if (levels_[i].state == state) return;
    if (!levels_[i].without_reading) break;
  }
  LevelGuardBase level(*this, state, position, output, true);
  if (!level.pushed()) return;
  (this->*search)(level.top());
  level.end();
}

bool GuesserLookupSession::take_step() {
  if (stopped_) return false;
  // Every arc examined counts; passing kMaxSteps stops the whole search and keeps the candidates
  // found so far.
  if (++steps_ > kMaxSteps) {
    stopped_ = true;
    cut_short_ = true;
    return false;
  }
  return true;
}

void GuesserLookupSession::lookup(size_t item) {
  const AFst& afst = *guesser_;
  uint32_t const state = levels_[item].state;
  uint32_t const position = levels_[item].position;
  bool const end = at_end(position);
  // At the end kNoCharacter stays in place, which no arc's match equals.
  uint32_t character = kNoCharacter;
  uint32_t next = position;
  if (!end) {
    const char* after = factory_->begin() + position;
    character = qor::string::unicode::next(after, factory_->end());
    next = static_cast<uint32_t>(after - factory_->begin());
  }
  for (WalkArc const arc : arcs_of(afst, state)) {
    if (!take_step()) return;
    // A plain character arc matching the next code point reads it.
    if (arc.match() == character) {
      read_character(item, arc, next);
      continue;
    }
    if (arc.match() < AFst::kSpecialMatch) continue;
    switch (arc.special_kind()) {
      case InputSymbolKind::literal: {
        // A literal of several characters reads them all.
        const std::string& symbol = afst.input_symbols()[arc.special_label()];
        // The length test keeps the compare within the word; the literal must spell the next bytes
        // exactly.
        if (!end && symbol.size() <= factory_->size() - position &&
            factory_->word().compare(position, symbol.size(), symbol) == 0) {
          read_character(item, arc, position + static_cast<uint32_t>(symbol.size()));
        }
        break;
      }
      case InputSymbolKind::epsilon:
        // An epsilon into a final state at the end yields a candidate, and the arc is still
        // followed in case further arcs lead to more.
        if (end && arc.target_final()) collect(arc.olabel());
        descend_without_reading(arc.target(), position, arc.olabel(),
                                &GuesserLookupSession::lookup);
        break;
      case InputSymbolKind::marker:
        // Before the end a marker is stepped over; at the end only an end marker into a final
        // state yields a candidate, and nothing is followed.
        if (!end) {
          descend_without_reading(arc.target(), position, arc.olabel(),
                                  &GuesserLookupSession::lookup);
        } else if (arc.target_final() && afst.is_end_marker(arc.special_label())) {
          collect(arc.olabel());
        }
        break;
      case InputSymbolKind::any:
        // The transducer expects some character here: not a dead end.
        ++levels_[item].count;
        break;
      // Character classes and any other kinds are neither read nor counted.
      default:
        break;
    }
  }
}

void GuesserLookupSession::read_character(size_t item, WalkArc arc, uint32_t next) {
  // Counting the arc keeps this level from being taken for a dead end.
  ++levels_[item].count;
  // A candidate needs a final state reached exactly at the end of the word.
  if (arc.target_final() && at_end(next)) collect(arc.olabel());
  descend(arc.target(), next, arc.olabel(), &GuesserLookupSession::lookup);
}

void GuesserLookupSession::ignore_lookup(size_t item) {
  uint32_t const state = levels_[item].state;
  uint32_t const position = levels_[item].position;
  // Taking the arc in place of the last character completes the word.
  bool const completes = position + 1 >= factory_->size();
  for (WalkArc const arc : arcs_of(*guesser_, state)) {
    if (!take_step()) return;
    if (completes && arc.target_final()) collect(arc.olabel());
    InputSymbolKind const kind = kind_of(arc);
    // Epsilon and marker arcs get the loop check; arcs of any other label push a level reached as
    // by reading, which ends that check for levels above it.
    if (kind == InputSymbolKind::epsilon || kind == InputSymbolKind::marker) {
      // Inserts nothing: still the same word at the same position.
      descend_without_reading(arc.target(), position, arc.olabel(),
                              &GuesserLookupSession::lookup);
    } else {
      descend(arc.target(), position, arc.olabel(), &GuesserLookupSession::lookup);
    }
  }
}

void GuesserLookupSession::ignore_lookup_one_more_arc(size_t item) {
  uint32_t const state = levels_[item].state;
  uint32_t const position = levels_[item].position;
  for (WalkArc const arc : arcs_of(*guesser_, state)) {
    if (!take_step()) return;
    // Called with the position at the end, so the first arc of any label into a final state yields
    // the candidate and ends this level's search.
    if (arc.target_final() && at_end(position)) {
      collect(arc.olabel());
      return;
    }
    // Only epsilons are followed further, each step keeping the same end-completion search.
    if (kind_of(arc) == InputSymbolKind::epsilon) {
      descend_without_reading(arc.target(), position, arc.olabel(),
                              &GuesserLookupSession::ignore_lookup_one_more_arc);
    }
  }
}

// ---- Candidates ---------------------------------------------------------------

void GuesserLookupSession::collect(int32_t output) {
  const AFst& afst = *guesser_;
  const std::vector<std::string>& texts = afst.output_symbols();
  candidate_.clear();
  // The candidate joins the outputs of every level from the root up, skipping levels without one
  // and "eps" outputs, then adds this arc's output.
  for (const StackItem& level : levels_) {
    if (level.output != StackItem::kNoOutput &&
        afst.output_kind(level.output) != OutputSymbolKind::epsilon) {
      candidate_ += texts[level.output];
    }
  }
  if (afst.output_kind(output) != OutputSymbolKind::epsilon) candidate_ += texts[output];
  // A form already collected is dropped, so it keeps the score of the route that found it first.
  if (!seen_.insert(candidate_).second) return;

  ResultEntry entry;
  entry.marker = kGuessMarker;
  entry.analysis = candidate_;
  entry.score = score();
  entry.fixes = fixes();
  results_.push_back(std::move(entry));
}

double GuesserLookupSession::score() const {
  uint32_t const size = factory_->size();
  double sum = 0;
  for (uint32_t i = 0; i <= size; ++i) sum += fix_weight(active_fixes_[i], i);
  // The mean of the weights over positions 0 to size, scaled to 1 for no repair; e.g. "hosue" with
  // a transposition at byte 2 sums 82 plus five times 100, 582, divided by 6 and by 100, about
  // 0.97.
  return sum / (size + 1) / 100;
}

int32_t GuesserLookupSession::fixes() const {
  int32_t count = 0;
  // Counts positions carrying a repair, not repairs per kind.
  for (uint32_t i = 0; i <= factory_->size(); ++i) count += active_fixes_[i] != 0;
  return count;
}

// ---- Dead ends and repairs ----------------------------------------------------

void GuesserLookupSession::end_level(size_t item) {
  // Nothing is repaired once the search has stopped, nor at the root level.
  if (stopped_ || item == 0) return;
  uint32_t const position = levels_[item].position;
  int32_t readers = levels_[item].count;
  // Older levels at the same position reached without reading share the position, so an arc read
  // by any of them means the position is not a dead end.
  for (size_t older = item; older-- > 0 && levels_[older].position == position;) {
    readers += levels_[older].count;
  }
  if (readers != 0) return;
  reset_previous_level_paths(item);
  check_and_apply_fixes(item);
}

void GuesserLookupSession::reset_previous_level_paths(size_t item) {
  // Only the oldest level at this position may repair it.
  uint32_t const position = levels_[item].position;
  // The flag moves down to the oldest contiguous level at this position, so the position is
  // repaired only once, when that level ends.
  levels_[item].flag = true;
  size_t i = item;
  for (; i > 0 && levels_[i - 1].position == position; --i) {
    levels_[i].flag = false;
    levels_[i - 1].flag = true;
  }
  // The run reaches the root: no earlier position to reopen.
  if (i == 0) return;
  // The levels at the previous position become dead ends too, so that
  // repairs are also tried one character earlier.
  uint32_t const previous = levels_[i - 1].position;
  // With their counts zeroed those levels fail the dead-end test when they end later, so repairs
  // are also tried one character earlier.
  for (; i > 0 && levels_[i - 1].position == previous; --i) levels_[i - 1].count = 0;
}

bool GuesserLookupSession::fix_allowed(uint32_t kind, uint32_t position) const {
  // A kind tried before at this position is allowed again only while at most two positions carry
  // any tried repair; otherwise a position right after a tried repair gets none. The caller never
  // passes position 0, so position - 1 stays in range.
  if (tried_fixes_[position] & kind) {
    uint32_t marked = 0;
    for (uint32_t i = 0; i <= factory_->size(); ++i) marked += tried_fixes_[i] != 0;
    return marked <= 2;
  }
  return tried_fixes_[position - 1] == 0;
}

void GuesserLookupSession::clear_after(FixArray& fixes, uint32_t position) const {
  // Zeroes entries from position + 1 up to, not including, factory_->length().
  for (uint32_t i = position + 1; i < factory_->length(); ++i) fixes[i] = 0;
}

void GuesserLookupSession::search_repaired(size_t item, int32_t output, uint32_t kind,
                                           size_t results_before, Search search) {
  uint32_t const position = levels_[item].position;
  // Marking the position first makes every candidate collected below include this repair in its
  // score and fix count.
  active_fixes_[position] = kind;
  descend(levels_[item].state, position, output, search);
  // The route after this position no longer exists, so its tried repairs must not block later
  // routes.
  clear_after(tried_fixes_, position);
  // Active repairs after the position are cleared only when this repair produced new candidates.
  if (results_.size() != results_before) clear_after(active_fixes_, position);
  active_fixes_[position] = 0;
}

void GuesserLookupSession::check_and_apply_fixes(size_t item) {
  // Only the level that reset_previous_level_paths flagged repairs its position.
  if (!levels_[item].flag) return;
  // The repaired level takes the output over, so that the candidate holds it
  // once.
  int32_t const output = levels_[item].output;
  levels_[item].output = StackItem::kNoOutput;
  uint32_t const position = levels_[item].position;
  uint32_t const size = factory_->size();
  size_t const results_before = results_.size();

  // At the end of the word, end completion is tried only while no candidate at all has been found.
  if (position == size) {
    if (!results_.empty()) return;
    active_fixes_[position] = kEndCompletion;
    descend(levels_[item].state, position, output,
            &GuesserLookupSession::ignore_lookup_one_more_arc);
    active_fixes_[position] = 0;
    return;
  }
  // The first character is never repaired.
  if (position == 0) return;

  const char* const at = factory_->begin() + position;
  uint32_t const first = code_point_length(at, factory_->end());

  if (fix_allowed(kDeletion, position)) {
    clear_after(tried_fixes_, position);
    tried_fixes_[position] |= kDeletion;
    // The tried bit is set even when fewer than two bytes remain from the position and nothing is
    // deleted.
    if (size - position >= 2) {
      ReplaceInfo const undo = factory_->replace(position, first, nullptr, 0);
      search_repaired(item, output, kDeletion, results_before, &GuesserLookupSession::lookup);
      factory_->undo(undo);
    }
  }

  // A transposition is tried only when the deletion added no candidate.
  if (results_.size() == results_before && fix_allowed(kTransposition, position)) {
    clear_after(tried_fixes_, position);
    tried_fixes_[position] |= kTransposition;
    // Needs a second code point after the first, and skips pairs whose first bytes are equal.
    if (size - position >= 2 && at[0] != at[1] && position + first < size) {
      uint32_t const second = code_point_length(at + first, factory_->end());
      // Two code points of at most four bytes each fit; e.g. in "hosue" at byte 2 the bytes "su"
      // become "us", giving "house", and undo restores the word.
      char swapped[8];
      std::copy(at + first, at + first + second, swapped);
      std::copy(at, at + first, swapped + second);
      ReplaceInfo const undo = factory_->replace(position, first + second, swapped, first + second);
      clear_after(active_fixes_, position);
      search_repaired(item, output, kTransposition, results_before,
                      &GuesserLookupSession::lookup);
      factory_->undo(undo);
    }
  }

  // An insertion is tried whenever allowed, whatever the earlier repairs found.
  if (fix_allowed(kInsertion, position)) {
    tried_fixes_[position] |= kInsertion;
    clear_after(tried_fixes_, position);
    clear_after(active_fixes_, position);
    search_repaired(item, output, kInsertion, results_before,
                    &GuesserLookupSession::ignore_lookup);
  }
}

}  // namespace afst
}  // namespace qor
