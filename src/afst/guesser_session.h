// The search of one guess: walks the guesser transducer along a word and,
// where the word leaves the transducer, tries small repairs, collecting every
// form the transducer accepts with a score for the repairs it needed.
//
// The search is depth first over levels. A level is one step of a route
// through the transducer: a state, the input position it was reached at, the
// output that led there and, while it is explored, how many arcs at that
// position could read the word. A level whose route reads no character where
// it stands is a dead end; when it ends, repairs are tried at its position
// and at the position before it:
//
//   kind           at byte i                                      weight
//   insertion      follow one arc of any label without reading    i + 30
//   transposition  swap the character at i with the next one      i + 80
//   end completion one more arc into a final state at the end     20
//   deletion       drop the character at i                        i + 60
//
// A candidate's score is the mean weight over the positions 0 to n of the
// word as repaired (100 for a position without a repair) divided by 100, so
// an unrepaired candidate scores 1. No repair is tried at the first
// character, nor right after another repair; a kind is tried again at a
// position only while at most two positions carry a tried repair.
//
// The transducer is read as the lookups read theirs (afst/afst.h): "eps" and
// "EPS" inputs are taken without reading, "#..." markers of at least five
// bytes likewise and end a candidate when they begin with "#end", "??" never
// reads but marks the position as one the transducer expects a character at,
// a literal reads the characters it spells, and character classes are not
// taken. Outputs are joined into the candidate, "eps" giving nothing.
//
// Arcs that read nothing could form a cycle. A route does not come back,
// through "eps" and marker arcs, to a state it already holds at the same
// position on the same word: such a loop would never end and would only
// repeat outputs. Beyond that the search stops descending at kMaxLevels
// levels (which bounds its recursion) and stops altogether after kMaxSteps
// arcs (which bounds its time on networks with many paths that read
// nothing), keeping what it has collected.

#ifndef ZENTAK_AFST_GUESSER_SESSION_H_
#define ZENTAK_AFST_GUESSER_SESSION_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "afst/guesser_factory.h"

namespace qor {
namespace afst {

class AFst;
struct WalkArc;

// The repair kinds, as stored in a position's active repair and as bits of
// the repairs tried there.
enum GuesserFix : uint32_t {
  kInsertion = 1,
  kTransposition = 2,
  kEndCompletion = 4,
  kDeletion = 8,
};

// One level of the search.
struct StackItem {
  uint32_t state = 0xFFFFFFFF;  // its place in the AFst's walk table (StateRef)
  uint32_t position = 0;  // byte index into the factory's word
  // Arcs at this level that read the word's character, plus "??" arcs met.
  int32_t count = 0;
  // Set on the level at which repairs may be tried.
  bool flag = false;
  // The output label of the arc that led here; kNoOutput at the root and
  // once a repair has taken the output over.
  int32_t output = kNoOutput;
  // Reached through an "eps" or marker arc: the same word at the same
  // position as the level below.
  bool without_reading = false;

  static constexpr int32_t kNoOutput = -1;
};

// One candidate form.
struct ResultEntry {
  std::string_view marker;  // always "+guess"
  std::string analysis;     // the outputs of its route
  double score = 0;
  int32_t fixes = 0;  // positions carrying a repair
};

class GuesserLookupSession;

// Owns the newest level of the search: the constructor pushes it, end() runs
// the dead-end test with its repairs and removes it. A level refused by the
// limits is not pushed (pushed() is false). The destructor only removes a
// level that was not ended, when an exception unwinds the search.
class LevelGuardBase {
 public:
  LevelGuardBase(GuesserLookupSession& session, uint32_t state, uint32_t position,
                 int32_t output, bool without_reading);
  ~LevelGuardBase();

  LevelGuardBase(LevelGuardBase const&) = delete;
  LevelGuardBase& operator=(LevelGuardBase const&) = delete;

  bool pushed() const { return pushed_; }
  // The index of the level in the session's level stack.
  size_t top() const { return item_; }
  void end();

 private:
  GuesserLookupSession& session_;
  size_t item_;
  bool pushed_;
};

// The working state of guesses over one guesser transducer. It is reused
// from one guess to the next so that its storage is not allocated again; it
// serves one thread at a time.
class GuesserLookupSession {
 public:
  // Both far above what a guess over a lexicon network needs: a route of a
  // 49-byte word with its repairs, a search of a few thousand arcs.
  static constexpr size_t kMaxLevels = 256;
  static constexpr uint64_t kMaxSteps = 100000;

  // Throws std::invalid_argument for a null transducer.
  explicit GuesserLookupSession(std::shared_ptr<AFst> guesser);
  ~GuesserLookupSession();

  GuesserLookupSession(GuesserLookupSession const&) = delete;
  GuesserLookupSession& operator=(GuesserLookupSession const&) = delete;

  // Runs a whole guess of `word` (at most GuesserFactory::kMaxWordBytes
  // bytes) and returns the candidates in the order found; each form appears
  // once, with the score of the route that found it first. Malformed UTF-8
  // raises the UTF-8 library's errors.
  std::vector<ResultEntry>& lookup(std::string_view word);

  // The word of the last guess with its long runs shortened; every repair
  // has been undone.
  std::string_view word() const;
  // Whether the limits cut the last guess short: a route refused at
  // kMaxLevels, or the whole search stopped at kMaxSteps.
  bool cut_short() const { return cut_short_; }
  uint64_t steps() const { return steps_; }

 private:
  friend class LevelGuardBase;
  using Search = void (GuesserLookupSession::*)(size_t item);
  using FixArray = std::array<uint32_t, GuesserFactory::kMaxWordBytes + 1>;

  // The searches from a level: the ordinary one, the one that first follows
  // one arc of any label without reading (insertion), and the one that
  // follows "eps" arcs to one more arc into a final state (end completion).
  void lookup(size_t item);
  void ignore_lookup(size_t item);
  void ignore_lookup_one_more_arc(size_t item);
  // Counts an arc of `item` that reads the word up to `next` and follows it.
  void read_character(size_t item, WalkArc arc, uint32_t next);

  // Pushes a level, runs `search` from it and ends it.
  void descend(uint32_t state, uint32_t position, int32_t output, Search search);
  // The same for an "eps" or marker arc, unless the route already holds
  // `state` at `position` on the same word.
  void descend_without_reading(uint32_t state, uint32_t position, int32_t output,
                               Search search);
  bool take_step();
  bool at_end(uint32_t position) const { return position == factory_->size(); }

  void collect(int32_t output);
  double score() const;
  int32_t fixes() const;

  // The dead-end test at the end of a level and the repairs it leads to.
  void end_level(size_t item);
  void reset_previous_level_paths(size_t item);
  void check_and_apply_fixes(size_t item);
  bool fix_allowed(uint32_t kind, uint32_t position) const;
  // Pushes a level that stands in for `item` on the repaired word, runs
  // `search` from it and ends it; then clears what the route after
  // `position` left and the repair at `position` itself.
  void search_repaired(size_t item, int32_t output, uint32_t kind, size_t results_before,
                       Search search);
  // Sets the entries after `position` up to the word's length as built,
  // that one excluded, to 0.
  void clear_after(FixArray& fixes, uint32_t position) const;

  std::shared_ptr<AFst> guesser_;
  std::optional<GuesserFactory> factory_;
  std::vector<StackItem> levels_;
  std::set<std::string, std::less<>> seen_;
  std::vector<ResultEntry> results_;
  std::string candidate_;  // scratch for collect()
  // Per byte position of the word and its end: the repair kinds tried on the
  // current route, and the repair applied now (0 for none).
  FixArray tried_fixes_;
  FixArray active_fixes_;
  uint64_t steps_ = 0;
  bool stopped_ = false;
  bool cut_short_ = false;
};

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_GUESSER_SESSION_H_
