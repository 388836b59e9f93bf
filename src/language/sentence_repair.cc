#include "language/sentence_repair.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <unicode/uchar.h>

#include "document/annotation.h"
#include "document/blackboard.h"
#include "document/navigation.h"
#include "document/token_predicates.h"
#include "foundation/char_class.h"
#include "foundation/environment.h"
#include "foundation/utf8.h"
#include "language/dictionary_lookup.h"
#include "language/sentence_edit.h"
#include "language/tokenizer.h"

namespace qor {
namespace {

int const kMaxTokens = system::get_environment_int("ZENTAK_MAX_NROF_TOKENS", 150);

bool is_token(Annotation const* node) {
  return node != nullptr && node->type == Annotation::kToken;
}

bool starts_with_ascii_capital(std::string const& literal) {
  return !literal.empty() && literal.front() >= 'A' && literal.front() <= 'Z';
}

void make_plain_punctuation(Token* token) {
  token->morph_data.clear();
  token->morph_data.emplace_back("Punct", token->literal, 1.0);
}

Token* first_token(Sentence* sentence) {
  for (Annotation* node = sentence->annotations.head; node != nullptr; node = node->next) {
    if (is_token(node)) return static_cast<Token*>(node);
  }
  return nullptr;
}

Token* last_token(Sentence* sentence) {
  for (Annotation* node = sentence->annotations.tail; node != nullptr; node = node->prev) {
    if (is_token(node)) return static_cast<Token*>(node);
  }
  return nullptr;
}

// What one pair of tokens decides.
struct Step {
  enum Kind {
    kNext,           // go on with the next pair
    kJump,           // go on with the pair that `at` begins
    kEnd,            // the walk of the sentence ends
    kSplit,          // cut before `at`, then walk the new sentence again
    kSplitAndGoOn,   // cut before `at`, go on with the pair `at` begins
  };
  Kind kind;
  Token* at;
};

// blackboard.sentences during a repair, edited at the current sentence in
// constant time: the entries up to the current sentence's stay in the
// vector, those after it wait in `rest_` from `next_` on, and are joined
// again when the repair is over (or fails).
class SentenceIndex {
 public:
  using Entries = std::vector<std::pair<std::uint32_t, SentenceInfo>>;

  explicit SentenceIndex(Entries& entries) : done_(entries), rest_(std::move(entries)) {
    done_.clear();
    done_.reserve(rest_.size());
    advance();
  }
  ~SentenceIndex() {
    done_.insert(done_.end(), rest_.begin() + static_cast<std::ptrdiff_t>(next_), rest_.end());
  }
  SentenceIndex(SentenceIndex const&) = delete;
  SentenceIndex& operator=(SentenceIndex const&) = delete;

  // The walk goes on with the next sentence.
  void advance() {
    if (next_ < rest_.size()) done_.push_back(rest_[next_++]);
  }
  // A sentence made by a split follows the current one, and is current.
  void insert(Sentence* sentence) {
    done_.emplace_back(sentence->begin_offset, SentenceInfo(sentence));
  }
  // The entry of `sentence`, which a join removes, after the current one.
  void erase(Sentence const* sentence) {
    auto const first = rest_.begin() + static_cast<std::ptrdiff_t>(next_);
    auto const entry = std::find_if(
        first, rest_.end(), [sentence](auto const& item) { return item.second.sentence == sentence; });
    if (entry == rest_.end()) return;
    if (entry == first) {
      ++next_;
    } else {
      rest_.erase(entry);
    }
  }

 private:
  Entries& done_;
  Entries rest_;
  std::size_t next_ = 0;
};

class SentenceRepair {
 public:
  explicit SentenceRepair(Blackboard& blackboard)
      : blackboard_(blackboard),
        collection_(*blackboard.annotations),
        index_(blackboard.sentences) {}

  void run();

 private:
  // Walks the current sentence once; true when it is to be walked again.
  bool walk();
  Step decide(Token* a, Token* b);
  Step quotation(Token* closing);
  Step sentence_mark(Token* a, Token* b);
  Step sentence_mark_general(Token* a, Token* b);
  Step abbreviation_at_line_end(Token* a, Token* b);
  void split_before(Token* first);
  void mark_opening_word(Sentence* split, Token* first);

  Blackboard& blackboard_;
  AnnotationCollection& collection_;
  SentenceIndex index_;
  Sentence* current_ = nullptr;
  // The sentence the last split made and the first token in it that is no
  // punctuation (null: none): every token before that one is punctuation,
  // so a further split of the sentence before it finds the same, without
  // walking a long run of punctuation again.
  Sentence* opened_ = nullptr;
  Token* opening_word_ = nullptr;
  bool changed_ = false;
  unsigned quotes_ = 0;
  int steps_ = 0;
};

void SentenceRepair::run() {
  Annotation* node = collection_.head;
  while (node != nullptr && node->type != Annotation::kSentence) node = node->next;
  current_ = static_cast<Sentence*>(node);
  while (current_ != nullptr) {
    if (walk()) continue;
    if (merge_condition(blackboard_, current_, last_token(current_))) {
      Sentence* const next = next_sentence(current_);
      index_.erase(next);
      join_sentences(collection_, current_, next);
      opened_ = nullptr;
      continue;
    }
    current_ = next_sentence(current_);
    index_.advance();
  }
}

bool SentenceRepair::walk() {
  changed_ = false;
  quotes_ = 0;
  steps_ = 0;
  Annotation* a = current_->annotations.head;
  while (a != nullptr && a->next != nullptr && a->next->next != nullptr) {
    Annotation* const b = a->next;
    ++steps_;
    if (!is_token(a) || !is_token(b)) {
      a = b;
      continue;
    }
    Step const step = decide(static_cast<Token*>(a), static_cast<Token*>(b));
    switch (step.kind) {
      case Step::kNext:
        a = b;
        break;
      case Step::kJump:
        a = step.at;
        break;
      case Step::kEnd:
        return changed_;
      case Step::kSplit:
        split_before(step.at);
        return true;
      case Step::kSplitAndGoOn:
        split_before(step.at);
        // The count is per sentence: the new one starts from its first token.
        steps_ = 1;
        a = step.at;
        break;
    }
  }
  return changed_;
}

Step SentenceRepair::decide(Token* a, Token* b) {
  if (steps_ > kMaxTokens) return {Step::kSplit, b};
  bool open_quotation = false;
  if (is_quote(a)) {
    if (Token* closing = find_closing_quote(a)) return quotation(closing);
    ++quotes_;
    open_quotation = true;
  }
  if (!open_quotation && (a->flags & token_flags::kEndsSentence)) return {Step::kSplit, b};
  if (is_punct_sentence(a)) return sentence_mark(a, b);
  return abbreviation_at_line_end(a, b);
}

Step SentenceRepair::quotation(Token* closing) {
  Token* const before = find_previous_token(RawPtrIterator(closing), 1);
  Token* const after = find_next_token(RawPtrIterator(closing), 1);
  if (before != nullptr && after != nullptr && is_punct_sentence(before) &&
      (init_cap(after) || is_quote(after))) {
    return {Step::kSplit, after};
  }
  if (after != nullptr && is_opening_quote(after)) return {Step::kSplit, after};
  quotes_ += 2;
  if (after == nullptr) return {Step::kEnd, nullptr};
  return {Step::kJump, after};
}

Step SentenceRepair::sentence_mark(Token* a, Token* b) {
  bool const adjacent = b->begin_offset == a->end_offset || b->begin_offset == a->end_offset + 1;
  if (!adjacent) return sentence_mark_general(a, b);
  if (init_cap(b) && !is_abbrev(a) && a->properties.count("hdr-prefix") == 0) {
    return sentence_mark_general(a, b);
  }
  if (is_quote(b)) {
    Token const* const after = find_next_token(RawPtrIterator(b), 1);
    if (after != nullptr && !is_punct_sentence(after)) return {Step::kSplit, b};
    return {Step::kNext, nullptr};
  }
  if (is_punct_line(b)) {
    bool const header_mark = !b->literal.empty() && b->literal.front() == '#' &&
                             b->literal.size() <= 4 && b->begin_offset < blackboard_.text_length;
    return header_mark ? Step{Step::kSplit, b} : Step{Step::kNext, nullptr};
  }
  if (is_colum(b)) return {Step::kNext, nullptr};
  return sentence_mark_general(a, b);
}

Step SentenceRepair::sentence_mark_general(Token* a, Token* b) {
  if (is_quote(b)) {
    if (!is_token(b->next)) return {Step::kEnd, nullptr};
    bool const open = quotes_ % 2 == 1;
    if (!changed_ && (!open || starts_with_ascii_capital(b->literal))) return {Step::kSplit, b};
    return {Step::kNext, nullptr};
  }
  if (is_punct_sentence(b)) {
    make_plain_punctuation(a);
    return {Step::kNext, nullptr};
  }
  if (is_line_breaker(b)) {
    if (!changed_) return {Step::kSplit, b};
    return {Step::kNext, nullptr};
  }
  make_plain_punctuation(a);
  return {Step::kNext, nullptr};
}

Step SentenceRepair::abbreviation_at_line_end(Token* a, Token* b) {
  char const* const text = blackboard_.text;
  if (!is_abbrev(a) || text == nullptr || b->begin_offset > blackboard_.text_length ||
      a->end_offset > b->begin_offset) {
    return {Step::kNext, nullptr};
  }
  if (!has_crlf_until_next_sentence_condition(text + a->end_offset, text + b->begin_offset)) {
    return {Step::kNext, nullptr};
  }
  char const* position = b->literal.data();
  char const* const end = position + b->literal.size();
  bool const lower = position != end && u_islower(static_cast<UChar32>(string::unicode::next(position, end)));
  if (lower || has_pos(b, pos_roots::kProp)) return {Step::kNext, nullptr};
  return {Step::kSplitAndGoOn, b};
}

void SentenceRepair::split_before(Token* first) {
  changed_ = true;
  Sentence* const split = current_;
  current_ = cut_sentence(collection_, split, first);
  mark_opening_word(split, first);
  index_.insert(current_);
  add_lowercase_morphdata(blackboard_, first);
}

// What set_init_token_attribute gives the new sentence, cut from `split`
// before `first`. When `split` was opened by the split before, only its
// first two tokens had their readings changed since (add_lowercase_morphdata,
// make_plain_punctuation keeps punctuation), and `first` comes after the
// first of them: a search that tests `first` and goes on at the opening
// word found before finds what a search through every token would.
void SentenceRepair::mark_opening_word(Sentence* split, Token* first) {
  Annotation* from = first;
  if (opened_ == split && first != opening_word_ &&
      (opening_word_ == nullptr || first->begin_offset < opening_word_->begin_offset) &&
      is_punctuation(first)) {
    from = opening_word_;
  }
  opening_word_ = first_word(from);
  opened_ = current_;
  if (opening_word_ != nullptr) mark_init_token(opening_word_);
}

}  // namespace

void fix_sentences(Blackboard* blackboard) { SentenceRepair(*blackboard).run(); }

Token* find_closing_quote(Token* token) {
  auto const& quotes = closing_quote_map();
  auto const entry = quotes.find(token->literal);
  if (entry == quotes.end()) return nullptr;
  std::string const& closing = entry->second.first;
  std::string const& alternative = entry->second.second;
  for (Token* next = find_next_token(RawPtrIterator(token), 1); next != nullptr;
       next = find_next_token(RawPtrIterator(next), 1)) {
    if (next->literal == closing || (!alternative.empty() && next->literal == alternative)) {
      return next;
    }
  }
  return nullptr;
}

bool has_crlf_until_next_sentence_condition(char const* from, char const* to) {
  while (from < to) {
    std::uint32_t const c = string::unicode::next(from, to);
    if (c == '\n') return true;
    if (!string::is_whitespace(c)) return false;
  }
  return false;
}

bool merge_condition(Blackboard const&, Sentence* sentence, Token* token) {
  if (token == nullptr || !starts_with_ascii_capital(token->literal) ||
      !has_property(*token, "giv")) {
    return false;
  }
  Sentence* const next = next_sentence(sentence);
  Token* const opening = next != nullptr ? first_token(next) : nullptr;
  return opening != nullptr && opening->literal.size() > 3 &&
         starts_with_ascii_capital(opening->literal) && has_property(*opening, "fam");
}

}  // namespace qor
