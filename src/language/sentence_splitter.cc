// The sentence splitters and their pieces.

#include "language/sentence_splitter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "document/annotation.h"
#include "document/blackboard.h"
#include "document/offset_table.h"
#include "foundation/char_class.h"
#include "foundation/environment.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "foundation/options.h"
#include "foundation/regex.h"
#include "foundation/utf8.h"
#include "language/hyphen_joins.h"
#include "language/tokenizer.h"

namespace qor {
namespace {

using string::unicode::decrement;
using string::unicode::get_char;
using string::unicode::next;
using string::unicode::prev_char;

// Lines counted in one sentence before a line break forces a cut, used when the splitter option
// gives no usable first number (see line_limit).
constexpr int kDefaultLineLimit = 3;
// kForcedCut is how many bytes the open sentence may reach before whitespace cuts it
// (on_whitespace); kLongestLine is the longest last line that cut may keep whole; kWordCut is the
// size beyond which any other code point cuts at the next word end (on_other).
constexpr std::ptrdiff_t kForcedCut = 1024;
constexpr std::ptrdiff_t kLongestLine = 1023;
constexpr std::ptrdiff_t kWordCut = 2048;
// The longest word, in bytes, tested against the language's abbreviation
// expression: no abbreviation is longer, and a run of letters, periods and
// dashes is one word that grows with every period in it, so testing it
// whole at each would make splitting quadratic in the run's length.
constexpr std::ptrdiff_t kLongestAbbreviation = 64;

// Numbered header items: one to four items of one or two digits, an optional lower-case letter and
// "." or ")", so "1.", "12a)" and "1.2." match; the letter form below takes items such as "a)" or
// "b2.".
std::string const kHeaderPrefixNumbers = "(:?[0-9]{1,2}[a-z]?[.)]){1,4}";
std::string const kHeaderPrefixLetters = "(:?[a-z][1-9]?[.)]){1,4}";

int limit_from_environment(char const* name, int default_value) {
  return system::get_environment_int(name, default_value);
}

// Read once at static initialisation: a colon more than kFieldSizeLimit bytes into the open
// sentence starts no field, and a field value must end its line within kValueSizeLimit bytes
// (on_colon).
int const kFieldSizeLimit = limit_from_environment("ZENTAK_MAX_FIELD_SIZE", 60);
int const kValueSizeLimit = limit_from_environment("ZENTAK_MAX_VALUE_SIZE", 80);

// Compiled on first use and kept for the life of the program.
Regex const& header_prefix_pattern() {
  static Regex const pattern = zek_regex(get_header_prefix());
  return pattern;
}

// Gives 0 at the text end, so callers can classify the code point at a position without testing
// for the end first.
std::uint32_t at(char const* position, char const* end) {
  return position == end ? 0 : get_char(position, end);
}

// Only ".", "!", "?" and the ellipsis U+2026 end a sentence here; "¿" and "¡" go to on_marks but
// are not in this set.
bool end_of_sentence(std::uint32_t c) { return c == '.' || c == '!' || c == '?' || c == 0x2026; }
// Code points that extend a word after its period, as in "e.g" or "example.com/x"; on_period scans
// over them to find the word end.
bool abbrev_end(std::uint32_t c) {
  return c == '.' || c == '@' || c == '/' || u_isalnum(static_cast<UChar32>(c));
}
// Code points a word before a period may hold; on_period walks back over them to find the word
// start, so "a-b:c/d" is one word.
bool abbrev_allowed_abbrev(std::uint32_t c) {
  return u_islower(static_cast<UChar32>(c)) || u_isupper(static_cast<UChar32>(c)) ||
         u_isdigit(static_cast<UChar32>(c)) || c == '-' || c == '.' || c == '/' || c == ':' ||
         c == '@';
}
bool is_line_break(std::uint32_t c) { return c == '\r' || c == '\n'; }
bool is_blank_or_break(std::uint32_t c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }
bool is_bullet_point(char c) { return c == '-' || c == '*' || c == '+'; }
bool is_space(std::uint32_t c) { return u_isspace(static_cast<UChar32>(c)); }
bool is_punct(std::uint32_t c) { return u_ispunct(static_cast<UChar32>(c)) || c == ';'; }
bool is_whitespace_byte(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Where a run of text ending at a given position begins. The splitter asks
// at every period (and every line break) how far back the word, the line or
// the whitespace before it reaches; on a long line scanning back each time
// would make splitting quadratic in the line's length. The positions asked
// about only grow, so the cache remembers how far back the last run reached
// and scans only the text after it. Text rewritten in place is forgotten
// from the rewritten position on.
class RunStartCache {
 public:
  // The start of the run ending at `position`, never before `begin`.
  // `step_back(p)` gives the start of the code point before `p` when that
  // code point belongs to the run, else null.
  template <typename StepBack>
  char const* find(char const* begin, char const* position, StepBack step_back) {
    // The earlier answer can be reused only when the new position is not before the scanned end;
    // otherwise the scan goes back as far as `begin`.
    bool const known = scanned_to_ != nullptr && scanned_to_ <= position;
    char const* const stop = known ? scanned_to_ : begin;
    char const* start = position;
    while (start > stop) {
      char const* const before = step_back(start);
      if (before == nullptr) break;
      start = before;
    }
    // The scan reached the end of the earlier run, so the run goes on through it: for "ab.cd."
    // asked at 2 and then at 5, the second scan stops at 2 and returns the first start, 0.
    if (known && start <= stop) start = run_start_;
    scanned_to_ = position;
    run_start_ = start;
    return start;
  }

  // Keeps the part of the cached run before the rewrite when the run starts at or before it, else
  // forgets everything; a cache ending at or before the rewrite stays as it is.
  void forget_from(char const* rewritten) {
    if (scanned_to_ == nullptr || scanned_to_ <= rewritten) return;
    scanned_to_ = run_start_ <= rewritten ? rewritten : nullptr;
  }

 private:
  char const* scanned_to_ = nullptr;  // every code point in [run_start_, scanned_to_) is in the run
  char const* run_start_ = nullptr;
};

// The first position in [from, limit) that is neither blank nor a line
// break, or `limit`: asked again and again for one line start while periods
// follow on its line.
class BlankRunCache {
 public:
  char const* skip(char const* from, char const* limit) {
    // A new line start restarts the blank run, while the same start resumes where the last call
    // stopped, so repeated calls for one line read each blank once.
    if (from != from_) from_ = blanks_to_ = from;
    while (blanks_to_ < limit && is_blank_or_break(static_cast<unsigned char>(*blanks_to_))) {
      ++blanks_to_;
    }
    // An earlier call with a further limit may have scanned past this limit.
    return std::min(blanks_to_, limit);
  }

  void forget_from(char const* rewritten) {
    // Blanks known only before the rewrite stay valid; a run starting after the rewrite is
    // dropped, otherwise it is cut back to the rewritten position.
    if (from_ == nullptr || blanks_to_ < rewritten) return;
    if (from_ > rewritten) {
      from_ = nullptr;
    } else {
      blanks_to_ = rewritten;
    }
  }

 private:
  char const* from_ = nullptr;
  char const* blanks_to_ = nullptr;  // [from_, blanks_to_) is all blanks
};

// The first position at or after `position` whose code point is not
// whitespace; `newline` tells whether a line feed was passed.
char const* skip_whitespace(char const* position, char const* end, bool* newline) {
  // Decodes one code point at a time; only "\n" sets `newline`, a lone "\r" does not.
  while (position != end) {
    char const* here = position;
    std::uint32_t const c = next(position, end);
    if (!string::is_whitespace(c)) return here;
    if (c == '\n' && newline != nullptr) *newline = true;
  }
  return end;
}

// The first position at or after `position` holding an ICU space, or null.
char const* find_space(char const* position, char const* end) {
  while (position != end) {
    char const* here = position;
    if (is_space(next(position, end))) return here;
  }
  return nullptr;
}

bool has_internet_sym(char c) { return c == '@' || c == '/'; }

// in_abbrev_sentence_begin_condition, told whether the word holds "@" or
// "/", which the splitter knows without reading the word again.
char const* abbrev_sentence_begin(char const* after, char const* word_begin, char const* word_end,
                                  char const* next_start, char const* end, bool newline,
                                  bool internet) {
  // Returns `end` for no boundary, else where the new sentence starts: `word_end`, or `after`
  // (just past the period) when the word runs on into a capital. `last` is the word's final code
  // point and `c` the first non-whitespace one after the word (0 at the text end).
  std::uint32_t const last = prev_char(word_end, word_begin);
  std::uint32_t const c = at(next_start, end);
  // A colon after a period-final word keeps the sentence; a word ending in "!" or "?" splits only
  // before an upper-case code point.
  if (c == ':' && last == '.') return end;
  if (last == '!' || last == '?') return u_isupper(static_cast<UChar32>(c)) ? word_end : end;
  // A period-final word followed by a line feed always splits; a word ending in a digit or a
  // degree sign, as "1.5", never does.
  if (last == '.' && newline) return word_end;
  if (u_isdigit(static_cast<UChar32>(last)) || last == 0xB0) return end;
  std::uint32_t const d = at(after, end);
  // A quote next keeps the sentence open.
  if (string::is_quote(c)) return end;
  // A word ending in "." or an ellipsis splits only when whitespace separates it from the next
  // code point and string::sentence_begin accepts that code point.
  if (end_of_sentence(last)) {
    if (!string::is_whitespace(prev_char(next_start, word_begin))) return end;
    return string::sentence_begin(c) ? word_end : end;
  }
  // A capital right after the period, as in "end.Next", puts the cut there, unless the word holds
  // "@" or "/" or another period follows, as in "U.S.A".
  if (u_isupper(static_cast<UChar32>(d))) {
    if (internet) return end;
    char const* after_d = after;
    next(after_d, end);
    for (char const* p = after_d; p < word_end; ++p) {
      if (*p == '.') return end;
    }
    return after;
  }
  // Otherwise only an opening "¡" or "¿" next starts a new sentence at the word end.
  return c == 0xA1 || c == 0xBF ? word_end : end;
}

// Takes the item before the first comma of the splitter option, so "5,x" gives 5; an empty option
// or first item, or one std::stoi rejects as invalid, gives kDefaultLineLimit.
int line_limit(std::string const& value) {
  if (value.empty()) return kDefaultLineLimit;
  std::size_t const comma = value.find(',');
  std::string const item = value.substr(0, comma);
  if (item.empty()) return kDefaultLineLimit;
  try {
    return std::stoi(item);
  } catch (std::invalid_argument const&) {
    wlog::log(wlog::kRuntime, wlog::kError,
              [&](std::ostream& out) { out << "Cannot convert option to int:" << item; });
    return kDefaultLineLimit;
  }
}

// One run of the character-level splitter.
class CharacterSplitter {
 public:
  // Works on the joins' text, which a hyphen join may rewrite in place, so every pointer below
  // points into that buffer.
  CharacterSplitter(Blackboard& blackboard, HyphenJoins& joins, std::size_t length, int limit)
      : blackboard_(blackboard),
        joins_(joins),
        begin_(joins.text()),
        end_(joins.text() + length),
        limit_(limit) {}

  void run();

 private:
  void split();
  // Closes the open sentence at `stop` (create_sentence_obj) and places it
  // on the client's text.
  void close_sentence(char const*& stop);
  void on_whitespace();
  bool on_line_break();  // false when the text was rewritten
  void on_period();
  void on_parenthesis();
  void on_marks();
  void on_backtick();
  void on_hash();
  void on_colon();
  void on_other(std::uint32_t c);
  // Cuts at the end of the word at the cursor, or at the cursor when no
  // space follows.
  void cut_at_word_end();
  // The positions the header pattern must cover fully.
  bool is_header(char const* first, char const* last) const {
    return header_prefix_pattern().regex_match(first, last);
  }

  Blackboard& blackboard_;
  HyphenJoins& joins_;
  char const* const begin_;
  char const* const end_;
  int const limit_;
  // Just past the code point being handled; handlers may move it forward to skip text they have
  // consumed.
  char const* cursor_ = nullptr;
  // Start of the code point being handled; on_marks moves it to the last mark of a run.
  char const* previous_ = nullptr;
  char const* word_start_ = nullptr;
  char const* line_start_ = nullptr;
  // Start of the open sentence; create_sentence_obj moves it past the whitespace after each cut.
  char const* sentence_start_ = nullptr;
  // Where a handler asks the open sentence to end; split applies it after the handler returns.
  char const* pending_ = nullptr;
  RunStartCache word_run_;
  RunStartCache line_run_;
  RunStartCache whitespace_run_;
  RunStartCache internet_run_;
  // No ICU space lies between it and the text end (null: not known).
  char const* no_space_from_ = nullptr;
  BlankRunCache line_blanks_;
  // Lines counted in the open sentence; each cut resets it, and on_colon can raise it to limit_.
  int line_count_ = 0;
  // Toggled by each backtick fence; while set, every line break cuts.
  bool code_block_ = false;
};

// HyphenJoins::finish runs whether splitting ends normally or by an exception, which is then
// passed on.
void CharacterSplitter::run() {
  try {
    split();
  } catch (...) {
    joins_.finish(blackboard_);
    throw;
  }
  joins_.finish(blackboard_);
}

void CharacterSplitter::split() {
  sentence_start_ = skip_whitespace(begin_, end_, nullptr);
  cursor_ = word_start_ = line_start_ = sentence_start_;
  while (cursor_ < end_) {
    previous_ = cursor_;
    std::uint32_t const c = next(cursor_, end_);
    if (is_line_break(c)) {
      // A join rewrote the text and put the cursor back at the hyphen, so the pending test is
      // skipped and the rewritten text is read again.
      if (!on_line_break()) continue;
    } else if (string::is_whitespace(c)) {
      on_whitespace();
    } else if (c == '.') {
      on_period();
    } else if (c == ')') {
      on_parenthesis();
    } else if (c == '?' || c == '!' || c == 0xBF || c == 0xA1) {
      on_marks();
    } else if (c == '`') {
      on_backtick();
    } else if (c == '#') {
      on_hash();
    } else if (c == ':') {
      on_colon();
    } else {
      on_other(c);
    }
    // A cut asked for at the very text end is left to the closing sentence made after the loop.
    if (pending_ != nullptr && cursor_ < end_) {
      close_sentence(pending_);
      word_start_ = cursor_;
      pending_ = nullptr;
      line_count_ = 0;
    }
  }
  // Whatever follows the last cut becomes the final sentence.
  char const* stop = end_;
  if (sentence_start_ < end_) close_sentence(stop);
}

void CharacterSplitter::close_sentence(char const*& stop) {
  // The annotation tail and sentence count taken before the call tell `place` which sentence, if
  // any, the call added.
  Annotation const* const last = blackboard_.annotations->tail;
  std::size_t const indexed = blackboard_.sentences.size();
  // A sentence whose tokenizing fails stays in the document: it is placed
  // as well.
  auto const place = [&] {
    Annotation* const tail = blackboard_.annotations->tail;
    if (tail != last && tail->type == Annotation::kSentence) {
      joins_.place(static_cast<Sentence&>(*tail));
    }
    if (blackboard_.sentences.size() > indexed) {
      std::uint32_t& begin = blackboard_.sentences.back().first;
      // The indexed start is passed through joins_.begin_at as well.
      begin = joins_.begin_at(begin);
    }
  };
  try {
    create_sentence_obj(blackboard_, sentence_start_, stop, begin_, end_);
  } catch (...) {
    place();
    throw;
  }
  place();
}

void CharacterSplitter::cut_at_word_end() {
  // Without a space up to the text end the cursor stays, and the next cut,
  // 2048 bytes on, would search the same rest of the text again.
  char const* space = nullptr;
  // Once a search finds no space from some position on, no later cursor at or past it searches
  // again.
  if (no_space_from_ == nullptr || cursor_ < no_space_from_) {
    space = find_space(cursor_, end_);
    if (space == nullptr) no_space_from_ = cursor_;
  }
  if (space != nullptr) cursor_ = space;
  pending_ = cursor_;
}

void CharacterSplitter::on_whitespace() {
  word_start_ = cursor_;
  // Sentences of up to 1024 bytes are not cut here.
  if (cursor_ - sentence_start_ <= kForcedCut) return;
  char const* line_break = previous_;
  while (line_break > sentence_start_ && !is_line_break(static_cast<unsigned char>(*line_break))) {
    --line_break;
  }
  if (line_break > sentence_start_ && cursor_ - (line_break + 1) <= kLongestLine) {
    pending_ = line_break + 1;
  } else {
    cut_at_word_end();
  }
}

bool CharacterSplitter::on_line_break() {
  if (joins_.can_join()) {
    // Finds where the whitespace before the line break begins, the break itself included; the byte
    // before it is where a join may start.
    char const* const blank_start = whitespace_run_.find(begin_, previous_ + 1, [](char const* p) {
      return is_whitespace_byte(p[-1]) ? p - 1 : nullptr;
    });
    char const* const hyphen = blank_start == begin_ ? begin_ : blank_start - 1;
    // A hyphen before the open sentence is in one already made (cut after
    // its 1024th byte): a join would move the continuation out of every
    // sentence.
    if (hyphen >= sentence_start_ && joins_.join(static_cast<std::size_t>(hyphen - begin_))) {
      // Every cache that may hold positions at or after the hyphen is cut back, since the text
      // from there on changed.
      word_run_.forget_from(hyphen);
      line_run_.forget_from(hyphen);
      whitespace_run_.forget_from(hyphen);
      internet_run_.forget_from(hyphen);
      no_space_from_ = nullptr;  // the join wrote spaces
      line_blanks_.forget_from(hyphen);
      cursor_ = hyphen;
      return false;
    }
  }
  char const* const old_line_start = line_start_;
  int line_feeds = 0;
  // Consumes the whole run of line-break bytes; any line feed among those after the first one
  // counts.
  while (cursor_ != end_ && is_line_break(static_cast<unsigned char>(*cursor_))) {
    if (*cursor_ == '\n') ++line_feeds;
    ++cursor_;
  }
  word_start_ = line_start_ = cursor_;
  // A cut falls at the first break inside a code block, after a line feed in the run, or once
  // limit_ lines were counted; with limit 3, three counted breaks pass and the fourth cuts.
  if (code_block_ || line_feeds > 0 || line_count_ >= limit_) {
    pending_ = previous_;
    return true;
  }
  while (cursor_ != end_ && (*cursor_ == ' ' || *cursor_ == '\t')) ++cursor_;
  // A line opening with "-", "*" or "+" and then a different byte starts a sentence; "--" or "**"
  // does not.
  if (cursor_ != end_ && is_bullet_point(*cursor_) && cursor_ + 1 != end_ &&
      cursor_[1] != *cursor_) {
    pending_ = previous_;
  } else if (line_start_ - old_line_start > 1) {
    ++line_count_;
  }
  return true;
}

void CharacterSplitter::on_period() {
  // The word is the run of abbreviation-allowed code points ending at the period, cached across
  // the periods of one long run.
  word_start_ = word_run_.find(begin_, previous_, [this](char const* p) -> char const* {
    char const* before = decrement(p, begin_);
    return abbrev_allowed_abbrev(get_char(before, end_)) ? before : nullptr;
  });
  // The start of the line holding the period, then its first non-blank, so a header prefix is
  // recognised only at a line start.
  char const* const line = line_run_.find(begin_, previous_, [](char const* p) {
    return is_line_break(static_cast<unsigned char>(p[-1])) ? nullptr : p - 1;
  });
  line_start_ = line_blanks_.skip(line, previous_);
  // The word goes on after the period while abbrev_end holds, so "e.g" or "a.b.c" is one word that
  // cursor_ later skips whole.
  char const* word_end = cursor_;
  while (word_end != end_) {
    char const* here = word_end;
    if (!abbrev_end(next(word_end, end_))) {
      word_end = here;
      break;
    }
  }
  bool newline = false;
  // A lone period with nothing of a word on either side can only cut right after itself.
  if (word_end - word_start_ < 2) {
    char const* next_start = skip_whitespace(cursor_, end_, &newline);
    if (in_abbrev_sentence_begin_condition(cursor_, word_start_, word_end, next_start, end_,
                                           newline) != end_) {
      pending_ = cursor_;
    }
    word_start_ = cursor_;
    return;
  }
  Regex const& abbreviations = blackboard_.abbreviations;
  // An empty expression matches nothing, and words longer than kLongestAbbreviation are never
  // tested.
  bool const abbreviation = !abbreviations.empty() &&
                            word_end - word_start_ <= kLongestAbbreviation &&
                            abbreviations.regex_match(word_start_, word_end);
  bool const header = word_start_ == line_start_ && is_header(line_start_, word_end);
  if (abbreviation || header) {
    // The word is recorded as a protected span whose flags tell whether it matched as an
    // abbreviation, a header prefix or both; a header prefix also cuts before itself so that it
    // opens a sentence.
    blackboard_.protected_spans.push_back(
        {static_cast<std::uint32_t>(word_start_ - begin_),
         static_cast<std::uint32_t>(word_end - begin_),
         (abbreviation ? ProtectedSpan::kAbbreviation : 0) |
             (header ? ProtectedSpan::kHeaderPrefix : 0)});
    if (header) pending_ = word_start_;
  } else {
    char const* next_start = skip_whitespace(word_end, end_, &newline);
    // The start of the bytes before the word end that are neither "@" nor "/".
    char const* const plain = internet_run_.find(begin_, word_end, [](char const* p) {
      return has_internet_sym(p[-1]) ? nullptr : p - 1;
    });
    char const* answer = abbrev_sentence_begin(cursor_, word_start_, word_end, next_start, end_,
                                               newline, plain > word_start_);
    if (answer != end_) pending_ = answer;
  }
  // The rest of the word is skipped, its later periods included.
  cursor_ = word_start_ = word_end;
}

void CharacterSplitter::on_parenthesis() {
  // A ")" at a line end followed by a capital ends the sentence at the break.
  if (cursor_ != end_ && is_line_break(static_cast<unsigned char>(*cursor_))) {
    char const* after = cursor_ + 1;
    if (after != end_ && u_isupper(static_cast<UChar32>(get_char(after, end_)))) {
      pending_ = cursor_;
      return;
    }
  }
  // The word may begin with the line breaks before it; they are skipped.
  char const* word = word_start_;
  if (word < end_ && is_line_break(static_cast<unsigned char>(*word))) {
    while (word < cursor_ && is_blank_or_break(static_cast<unsigned char>(*word))) ++word;
  }
  // Only a prefix such as "a)" or "iv)" that opens the sentence, and whose header ends within 101
  // code points, is protected; the cut then falls at the header end.
  if (word != sentence_start_ || !is_header(word, cursor_)) return;
  auto const header_end = find_end_of_header(word, end_);
  if (!header_end.first) return;
  blackboard_.protected_spans.push_back({static_cast<std::uint32_t>(word - begin_),
                                         static_cast<std::uint32_t>(cursor_ - begin_),
                                         ProtectedSpan::kHeaderPrefix});
  pending_ = cursor_ = header_end.second;
}

void CharacterSplitter::on_marks() {
  // Swallows a run of marks such as "?!" or "...", leaving previous_ on the last one, which
  // sentence_begin_condition tests.
  while (cursor_ != end_) {
    char const* here = cursor_;
    if (!end_of_sentence(next(cursor_, end_))) {
      cursor_ = here;
      break;
    }
    previous_ = here;
  }
  bool newline = false;
  char const* next_start = skip_whitespace(cursor_, end_, &newline);
  if (sentence_begin_condition(previous_, cursor_, next_start, end_, newline) != end_) {
    pending_ = cursor_;
  }
  word_start_ = cursor_;
}

void CharacterSplitter::on_backtick() {
  // A "```" fence toggles code mode, and the cursor skips its other two backticks.
  if (end_ - cursor_ > 2 && cursor_[0] == '`' && cursor_[1] == '`') {
    code_block_ = !code_block_;
    cursor_ += 2;
    return;
  }
  on_other('`');
}

void CharacterSplitter::on_hash() {
  // A "#" header counts only at the start of the open sentence, indented by fewer than four
  // blanks, with the whole word up to the next space matching "#{1,6}", as "##"; its end is sought
  // after that word.
  if (previous_ != sentence_start_) return;
  char const* word_end = find_space(previous_, end_);
  if (word_end == nullptr) word_end = end_;
  char const* blank = previous_;
  while (blank > begin_ && (blank[-1] == ' ' || blank[-1] == '\t')) --blank;
  if (previous_ - blank >= 4 || !is_header(previous_, word_end)) return;
  auto const header_end = find_end_of_header(word_end, end_);
  // With no end within 101 code points, the hash word is skipped and nothing is protected.
  if (!header_end.first) {
    cursor_ = word_end;
    return;
  }
  blackboard_.protected_spans.push_back({static_cast<std::uint32_t>(previous_ - begin_),
                                         static_cast<std::uint32_t>(word_end - begin_),
                                         ProtectedSpan::kHeaderPrefix});
  pending_ = cursor_ = header_end.second;
}

void CharacterSplitter::on_colon() {
  // Only a colon near the sentence start, not followed by "/", with a value on the same line can
  // start a field.
  if (cursor_ - sentence_start_ > kFieldSizeLimit || (cursor_ != end_ && *cursor_ == '/')) return;
  char const* value = cursor_;
  while (value != end_ && (*value == ' ' || *value == '\t')) ++value;
  if (value == end_ || *value == '\n') return;
  // Only a value shorter than the limit counts, so the search for its line
  // end stops there: a long line of colons must not be scanned per colon.
  std::ptrdiff_t const searched =
      std::max<std::ptrdiff_t>(0, std::min<std::ptrdiff_t>(end_ - value, kValueSizeLimit));
  char const* next_line = static_cast<char const*>(std::memchr(value, '\n', searched));
  if (next_line == nullptr) return;
  ++next_line;
  if (next_line - value >= kValueSizeLimit || next_line == end_) return;
  if (*next_line == ' ' || *next_line == '\t' || is_line_break(static_cast<unsigned char>(*next_line))) {
    return;
  }
  char const* const first = next_line;
  char const* line_end = static_cast<char const*>(std::memchr(next_line, '\n', end_ - next_line));
  if (line_end == nullptr) line_end = end_;
  bool const has_colon = std::memchr(next_line, ':', line_end - next_line) != nullptr;
  // When the next line holds a colon or begins with a capital, line_count_ reaches the limit so
  // the break after the value cuts: for "Size: 4\nColor: red" the value "4\n" is 2 bytes and the
  // next line has a colon, so the sentence ends after "Size: 4".
  if (has_colon || u_isupper(static_cast<UChar32>(get_char(first, end_)))) line_count_ = limit_;
}

void CharacterSplitter::on_other(std::uint32_t c) {
  if (is_punct(c)) {
    // The ellipsis U+2026 is tested like "!" or "?"; any other punctuation only ends the word.
    if (c == 0x2026) {
      bool newline = false;
      char const* next_start = skip_whitespace(cursor_, end_, &newline);
      if (sentence_begin_condition(previous_, cursor_, next_start, end_, newline) != end_) {
        pending_ = cursor_;
      }
    }
    word_start_ = cursor_;
    return;
  }
  // Past 2048 bytes, any other code point cuts at the next word end.
  if (cursor_ - sentence_start_ > kWordCut) cut_at_word_end();
}

}  // namespace

// Alternatives: numbered or lettered items, up to five letters from "XIVxiv" closed by "." or ")",
// and one to six "#".
std::string get_header_prefix() {
  return "(:?" + kHeaderPrefixNumbers + "|" + kHeaderPrefixLetters + "|" + "[XIVxiv]{1,5}[.)]" +
         "|" + "#{1,6}" + ")";
}

char const* sentence_begin_condition(char const* mark, char const* after, char const* next_start,
                                     char const* end, bool newline) {
  std::uint32_t const b = get_char(mark, end);
  // Returns next_start when the mark ends a sentence, else `end`; a mark at the very text end
  // never cuts.
  if (after == end) return end;
  std::uint32_t const c = at(next_start, end);
  // "!" or "?" cuts before a sentence start or another "!" or "?"; a period followed by a line
  // feed always cuts.
  if (b == '!' || b == '?') {
    return string::sentence_begin(c) || c == '!' || c == '?' ? next_start : end;
  }
  if (b == '.' && newline) return next_start;
  // A quote next, or a capital right after a period with no gap as in "x.Y", keeps the sentence;
  // otherwise whitespace must precede next_start and string::sentence_begin must accept it.
  if (string::is_quote(c)) return end;
  if (b == '.' && next_start == after && u_isupper(static_cast<UChar32>(c))) return end;
  if (!string::is_whitespace(prev_char(next_start, mark))) return end;
  return string::sentence_begin(c) ? next_start : end;
}

char const* in_abbrev_sentence_begin_condition(char const* after, char const* word_begin,
                                               char const* word_end, char const* next_start,
                                               char const* end, bool newline) {
  // Scans the word for "@" or "/", which CharacterSplitter instead learns from its cache.
  bool const internet = std::find_if(word_begin, word_end, has_internet_sym) != word_end;
  return abbrev_sentence_begin(after, word_begin, word_end, next_start, end, newline, internet);
}

std::pair<bool, char const*> find_end_of_header(char const* position, char const* end) {
  // Looks at no more than 101 code points: the header ends at the text end, before a line break,
  // or just after a period that is at least the seventh code point and is followed by a space or a
  // line break; otherwise the pair's first member is false.
  for (int count = 0; count < 101; ++count) {
    if (position == end) return {true, end};
    char const* here = position;
    std::uint32_t const c = next(position, end);
    if (is_line_break(c)) return {true, here};
    if (c == '.' && count + 1 > 6 && position != end &&
        (*position == ' ' || is_line_break(static_cast<unsigned char>(*position)))) {
      return {true, position};
    }
  }
  return {false, end};
}

void create_sentence_obj(Blackboard& blackboard, char const*& start, char const*& stop,
                         char const* begin, char const* end) {
  // Trailing whitespace is trimmed only when the cut itself falls on whitespace.
  char const* trimmed = stop;
  if (trimmed != end && string::is_whitespace(get_char(trimmed, end))) {
    while (trimmed > begin) {
      char const* before = decrement(trimmed, begin);
      if (!string::is_whitespace(get_char(before, end))) break;
      trimmed = before;
    }
  }
  auto const first = static_cast<std::int32_t>(start - begin);
  auto const last = static_cast<std::int32_t>(trimmed - begin);
  // A span left empty by trimming makes no sentence.
  if (first < last) {
    auto* sentence = new Sentence(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last));
    // The sentence is linked before tokenizing, then unlinked and deleted when it ends up with no
    // annotations; only a sentence with annotations is indexed in blackboard.sentences.
    blackboard.annotations->push_back(sentence);
    tokenize(blackboard, begin + first, begin + last);
    if (!sentence->annotations.empty()) {
      blackboard.sentences.emplace_back(static_cast<std::uint32_t>(first), SentenceInfo(sentence));
    } else {
      blackboard.annotations->unlink(sentence);
      delete sentence;
    }
  }
  // Both references move past the whitespace after the cut, so the caller's next sentence starts
  // at its first non-whitespace.
  stop = skip_whitespace(stop, end, nullptr);
  start = stop;
}

void split_sentences(Blackboard& blackboard, char const* text, std::size_t length,
                     std::string const& sentyziser, bool resolve_hyphen) {
  // Any std::exception from the run is rethrown as an Exception naming its cause; the joins live
  // only for this call.
  try {
    int const limit = line_limit(sentyziser);
    HyphenJoins joins(text, length, resolve_hyphen);
    CharacterSplitter(blackboard, joins, length, limit).run();
  } catch (std::exception const& error) {
    throw Exception(std::string("Could not process document: ") + error.what());
  }
}

void split_sentences_icu(Blackboard& blackboard, char const* text, std::size_t length,
                         std::string const& locale_name, std::string const& connectors) {
  UErrorCode status = U_ZERO_ERROR;
  // An empty locale name uses ICU's default locale.
  icu::Locale const locale =
      locale_name.empty() ? icu::Locale::getDefault() : icu::Locale(locale_name.c_str());
  std::unique_ptr<icu::BreakIterator> sentences(
      icu::BreakIterator::createSentenceInstance(locale, status));
  if (U_FAILURE(status) || sentences == nullptr) {
    throw Exception("Could not create sentence iterator for locale " + locale_name);
  }
  // The text stops at its first NUL byte or at `length`, whichever comes first.
  std::size_t const size = text == nullptr ? 0 : strnlen(text, length);
  icu::UnicodeString units;
  OffsetTable16 offsets;
  // ICU works on UTF-16; offsets maps each UTF-16 index to its byte offset in `text`.
  get_offset_mapping_table(text, text + size, units, offsets);
  sentences->setText(units);

  if (!connectors.empty()) {
    wlog::log(wlog::kRuntime, wlog::kDebug, [&](std::ostream& out) {
      out << "Sentence Connectors: [" << connectors << "]";
    });
  }
  // A boundary is dropped, joining two ICU sentences, when it follows a single line feed, lies at
  // least two units past the last boundary, and the last non-blank unit before that line feed is
  // an ASCII connector: with connectors "," a break after "one,\n" in "one,\ntwo" is dropped.
  auto const connected = [&](std::int32_t boundary, std::int32_t previous) {
    if (connectors.empty() || boundary == units.length()) return false;
    if (boundary - 2 < previous || units.charAt(boundary) == u'\n' ||
        units.charAt(boundary - 1) != u'\n' || units.charAt(boundary - 2) == u'\n') {
      return false;
    }
    std::int32_t last = boundary - 2;
    while (last > 0 && (units.charAt(last) == u' ' || units.charAt(last) == u'\t')) --last;
    UChar const unit = units.charAt(last);
    return unit < 0x80 && connectors.find(static_cast<char>(unit)) != std::string::npos;
  };

  std::int32_t start = sentences->first();
  std::int32_t previous = start;
  // At most four boundaries in a row are dropped, so one sentence spans at most five ICU
  // sentences.
  int skipped = 1;
  for (std::int32_t boundary = sentences->next(); boundary != icu::BreakIterator::DONE;
       boundary = sentences->next()) {
    if (skipped <= 4 && connected(boundary, previous)) {
      previous = boundary;
      ++skipped;
      continue;
    }
    // A span under three UTF-16 units makes no sentence, and its text is left out.
    if (boundary - start >= 3) {
      std::uint32_t const begin = offsets[static_cast<std::size_t>(start)];
      std::uint32_t const end = offsets[static_cast<std::size_t>(boundary)];
      auto* sentence = new Sentence(begin, end);
      blackboard.annotations->push_back(sentence);
      tokenize(blackboard, text + begin, text + end);
      if (!sentence->annotations.empty()) {
        blackboard.sentences.emplace_back(begin, SentenceInfo(sentence));
      } else {
        blackboard.annotations->unlink(sentence);
        delete sentence;
      }
    }
    start = previous = boundary;
    skipped = 1;
  }
}

}  // namespace qor
