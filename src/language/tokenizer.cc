/*
 * Cuts one sentence's UTF-16 text into Token annotations. SentenceTokenizer walks the break
 * iterator's segments and skips whitespace. It keeps each protected span from the blackboard as
 * one token and merges the segments after "http" or "https", up to the next whitespace, into one
 * address token. Each closed token gets its literal from get_substring_data, case properties from
 * add_properties, and flags and readings from apply_status. finish_sentence then wraps the tokens
 * in a "Sentence" concept, an end marker and an end of stream. The sentence must already be the
 * blackboard's last annotation, and blackboard.protected_spans is consumed from the front.
 */
#include "language/tokenizer.h"

#include <unicode/brkiter.h>
#include <unicode/rbbi.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "document/annotation.h"
#include "document/blackboard.h"
#include "foundation/exception.h"
#include "foundation/normalize.h"
#include "foundation/regex.h"
#include "foundation/utf8.h"
#include "language/language_module.h"
#include "language/measurement.h"
#include "language/tokenizer_facade.h"

namespace qor {
namespace {

// Status given to a merged address only when no rule iterator supplies one; apply_status turns it
// into a "Url" reading.
constexpr std::int32_t kUrlStatus = 621;
// A token with this status becomes a single "Punct" reading when its end offset is recorded in
// punctuation_ends.
constexpr std::int32_t kSentenceEndStatus = 501;

// The statuses for which the measure regex is tried on the literal.
bool is_measure_status(std::int32_t status) {
  return status == 100 || status == 200 || status == 511 || status == 514 || status == 700;
}

// The typographic characters that token literals carry in their plain form.
UChar plain_unit(UChar unit) {
  switch (unit) {
    case 0x2018:
    case 0x2019:
      return u'\'';
    case 0x2013:
      return u'-';
    default:
      return unit;
  }
}

bool segment_is(icu::UnicodeString const& text, std::int32_t start, std::int32_t end,
                char16_t const* word, std::int32_t length) {
  // Matches only a segment of exactly `length` units, so "https" fails the four-unit test for
  // "http".
  return end - start == length && text.compare(start, length, word, 0, length) == 0;
}

// The part of a web address before its third "/", looked for from the second
// character on.
std::string url_stem(std::string const& literal) {
  std::size_t position = 0;
  for (int slash = 0; slash < 3; ++slash) {
    position = literal.find('/', position + 1);
    if (position == std::string::npos) return literal;
  }
  return literal.substr(0, position);
}

class SentenceTokenizer {
 public:
  // Takes the blackboard's last annotation as the sentence and its begin offset as the base added
  // to every token offset. token_map_ stays null without language data, and apply_status then
  // stops after the address and punctuation cases.
  SentenceTokenizer(Blackboard& blackboard, icu::UnicodeString const& text,
                    OffsetTable16 const& table)
      : blackboard_(blackboard),
        text_(text),
        table_(table),
        sentence_(static_cast<Sentence*>(blackboard.annotations->tail)),
        base_(sentence_->begin_offset) {
    if (blackboard.tokenizer == nullptr || blackboard.tokenizer->iterator == nullptr) {
      throw Exception("[Tokenizer] the document has no tokenizer");
    }
    iterator_ = blackboard.tokenizer->iterator.get();
    rules_ = blackboard.tokenizer->rule_iterator;
    if (blackboard.language_module != nullptr && blackboard.language_module->data != nullptr) {
      token_map_ = &blackboard.language_module->data->token_map;
    }
  }

  int run();

 private:
  // A unit index becomes a document offset through the table, and an index past the table falls
  // back to the index itself; with base 100 and table[3] == 5, unit 3 gives 105.
  std::uint32_t offset(std::int32_t unit) const {
    auto const index = static_cast<std::size_t>(unit);
    return base_ + (index < table_.size() ? table_[index] : static_cast<std::uint32_t>(unit));
  }
  void close(std::int32_t start, std::int32_t end, std::uint64_t span_flags, bool merged);
  void apply_status(Token* token, std::int32_t status);
  void finish_sentence();

  Blackboard& blackboard_;
  icu::UnicodeString const& text_;
  OffsetTable16 const& table_;
  Sentence* sentence_;
  std::uint32_t base_;
  icu::BreakIterator* iterator_ = nullptr;
  icu::RuleBasedBreakIterator* rules_ = nullptr;
  std::multimap<std::int32_t, std::string> const* token_map_ = nullptr;
  SMatch match_;
};

int SentenceTokenizer::run() {
  auto& spans = blackboard_.protected_spans;
  iterator_->setText(text_);
  std::int32_t prev = iterator_->first();
  std::int32_t cur = iterator_->next();
  std::int32_t token_start = prev;
  bool merging = false;
  bool in_span = false;
  for (; cur != icu::BreakIterator::DONE; prev = cur, cur = iterator_->next()) {
    // Whitespace ends a pending address at the last non-space segment, and the next token starts
    // after it, so spaces never enter a literal.
    if (is_space_section(prev, cur, text_)) {
      if (merging) {
        close(token_start, prev, 0, true);
        merging = false;
      }
      token_start = cur;
      continue;
    }
    // While merging, each non-space segment is absorbed into the address token without any span
    // check.
    if (merging) continue;
    std::uint32_t const start = offset(prev);
    std::uint32_t const end = offset(cur);
    std::uint64_t span_flags = 0;
    // Spans beginning before this segment can no longer match a segment start and are dropped;
    // inside a span the front span must stay.
    if (!in_span) {
      while (!spans.empty() && spans.front().begin < start) spans.pop_front();
    }
    // A span starting here, or one already entered, swallows segments until one ends at or past
    // the span end; the token then runs from token_start to that end and takes the span's flags.
    if (!spans.empty() && (in_span || spans.front().begin == start)) {
      if (spans.front().end > end) {
        in_span = true;
        continue;
      }
      span_flags = spans.front().flags;
      spans.pop_front();
    } else if (!in_span &&
               (segment_is(text_, prev, cur, u"http", 4) || segment_is(text_, prev, cur, u"https", 5))) {
      // A segment of exactly "http" or "https" starts the merge, which runs to the last segment
      // before the next whitespace or the text end.
      merging = true;
      continue;
    }
    close(token_start, cur, span_flags, false);
    in_span = false;
    token_start = cur;
  }
  // `prev` is the end of the last segment here.
  if (merging) close(token_start, prev, 0, true);
  finish_sentence();
  return sentence_->annotations.empty() ? 0 : 1;
}

// The token is appended before its properties and status are set. A merged address takes the rule
// iterator's current status when there is a rule iterator, else kUrlStatus; status 0 leaves the
// token without readings from the map.
void SentenceTokenizer::close(std::int32_t start, std::int32_t end, std::uint64_t span_flags,
                              bool merged) {
  auto* token = new Token(std::string(), offset(start), offset(end));
  get_substring_data(text_, start, end - start).toUTF8String(token->literal);
  sentence_->annotations.push_back(token);
  if (span_flags & ProtectedSpan::kAbbreviation) token->flags |= token_flags::kAbbreviation;
  if (span_flags & ProtectedSpan::kHeaderPrefix) token->flags |= token_flags::kHeaderPrefix;
  add_properties(token);
  std::int32_t status = 0;
  if (rules_ != nullptr) {
    status = rules_->getRuleStatus();
  } else if (merged) {
    status = kUrlStatus;
  }
  if (status != 0) apply_status(token, status);
}

void SentenceTokenizer::apply_status(Token* token, std::int32_t status) {
  Regex const& measures = blackboard_.measures;
  // The regex is tried only for measure statuses and literals whose first code point is not
  // alphabetic; without a match, status 511 keeps the token from dictionary lookup.
  if (!measures.empty() && is_measure_status(status)) {
    char const* first = token->literal.data();
    char const* const last = first + token->literal.size();
    bool const alphabetic =
        first != last && u_isUAlphabetic(static_cast<UChar32>(string::unicode::next(first, last)));
    // A match appends its groups; the splitter reads groups 1-3 of this token.
    match_.sub_matches.clear();
    if (!alphabetic && measures.regex_match(token->literal, match_)) {
      apply_measurement(sentence_, token, match_);
    } else if (status == 511) {
      token->flags |= token_flags::kNoLookup;
    }
  }
  // Recorded sentence-end punctuation replaces all readings with one "Punct" reading and skips the
  // map.
  if (status == kSentenceEndStatus && blackboard_.punctuation_ends.count(token->end_offset) != 0) {
    token->morph_data.clear();
    token->morph_data.emplace_back("Punct", token->literal, 1.0);
    return;
  }
  // An address gets its stem as a "Url" reading of weight 100, skips lookup and the map, and loses
  // the "nf" that add_properties may have set.
  if (status == kUrlStatus) {
    token->morph_data.emplace_back("Url", url_stem(token->literal), 100.0);
    token->flags |= token_flags::kNoLookup;
    token->properties.insert("internet");
    remove_token_property(token, "nf");
    return;
  }
  if (token_map_ == nullptr) return;
  auto const range = token_map_->equal_range(status);
  // A status without entries adds nothing below 1000; from 1000 on it becomes a property such as
  // "prop_1234".
  if (range.first == range.second) {
    if (status >= 1000) token->properties.insert("prop_" + std::to_string(status));
    return;
  }
  for (auto entry = range.first; entry != range.second; ++entry) {
    set_property_lookup_flag(sentence_, token, status);
    std::string const& value = entry->second;
    if (!value.empty() && value[0] == '+') {
      token->morph_data.emplace_back(value.substr(1), token->literal, 1.0);
    } else if (!value.empty() && value[0] == '-') {
      // Only the first reading whose whole pos equals the text after "-" is erased, so "-Noun"
      // removes "Noun" but not "Noun-Sg"; "nf" is added even when nothing matched.
      for (auto reading = token->morph_data.begin(); reading != token->morph_data.end();
           ++reading) {
        if (reading->pos.compare(0, std::string::npos, value, 1, std::string::npos) == 0) {
          token->morph_data.erase(reading);
          break;
        }
      }
      token->properties.insert("nf");
    } else {
      token->properties.insert(value);
    }
  }
}

// The sentence takes its offsets from its first and last token. The concept is put before the
// first token and linked to an end marker after the last; a sentence without tokens gets nothing.
void SentenceTokenizer::finish_sentence() {
  auto& members = sentence_->annotations;
  if (members.empty()) return;
  sentence_->begin_offset = members.head->begin_offset;
  sentence_->end_offset = members.tail->end_offset;
  auto* concept = new Concept("Sentence", sentence_->begin_offset, sentence_->end_offset);
  members.insert(members.head, concept);
  auto* end_marker = new EndAnnotation(sentence_->end_offset);
  end_marker->add(concept);
  concept->end_annotation = end_marker;
  members.push_back(end_marker);
  members.push_back(new EndOfStream(sentence_->end_offset));
}

}  // namespace

int tokenize(Blackboard& blackboard, char const* begin, char const* end) {
  icu::UnicodeString text;
  auto const table = get_offset_mapping_table(begin, end, text);
  return tokenize(blackboard, text, table);
}

int tokenize(Blackboard& blackboard, icu::UnicodeString const& text,
             std::shared_ptr<OffsetTable16> const& table) {
  return SentenceTokenizer(blackboard, text, *table).run();
}

icu::UnicodeString get_substring_data(icu::UnicodeString const& text, std::int32_t start,
                                      std::int32_t length) {
  // Changing a read-only alias makes ICU copy it first, so `text` itself is left unchanged.
  icu::UnicodeString piece = text.tempSubString(start, length);
  if (string::is_decomposed(piece)) piece = string::compose(piece);
  for (std::int32_t i = 0; i < piece.length(); ++i) {
    UChar const unit = piece.charAt(i);
    UChar const plain = plain_unit(unit);
    if (plain != unit) piece.setCharAt(i, plain);
  }
  return piece;
}

bool is_space_section(std::int32_t start, std::int32_t end, icu::UnicodeString const& text) {
  for (std::int32_t i = start; i < end; ++i) {
    if (i >= text.length() || !u_isspace(text.charAt(i))) return false;
  }
  return true;
}

void set_property_lookup_flag(Sentence* sentence, Token* token, std::int32_t status) {
  // Ranges 2000-2999 give tag, 3000-4000 and 500-509 punctuation (500 and 503 also sentence
  // punctuation), 513 apostrophe on token and sentence, and 512 markup.
  if (status >= 2000 && status <= 2999) {
    token->flags |= token_flags::kTag;
  } else if ((status >= 3000 && status <= 4000) || (status >= 500 && status <= 509)) {
    token->flags |= token_flags::kPunctuation;
    if (status == 500 || status == 503) token->flags |= token_flags::kSentencePunctuation;
  } else if (status == 513) {
    token->flags |= token_flags::kApostrophe;
    sentence->flags |= sentence_flags::kApostrophe;
  } else if (status == 512) {
    token->flags |= token_flags::kMarkup;
  }
}

void add_properties(Token* token) {
  std::string const& literal = token->literal;
  if (literal.empty()) return;
  char const* position = literal.data();
  char const* const end = position + literal.size();
  // The scan stops at the first code point that is not upper-case. The length test counts bytes:
  // "A" gets "init-cap" and "ABC" "all-cap", while "É", two UTF-8 bytes, gets "all-cap".
  if (u_isupper(static_cast<UChar32>(string::unicode::next(position, end)))) {
    bool all_upper = true;
    while (all_upper && position != end) {
      all_upper = u_isupper(static_cast<UChar32>(string::unicode::next(position, end)));
    }
    token->properties.insert(all_upper && literal.size() >= 2 ? "all-cap" : "init-cap");
    token->properties.insert("nf");
  }
  bool letter = false;
  bool digit = false;
  // Only ASCII letters and digits count, byte by byte; "A4" gets "alphanum".
  for (char c : literal) {
    letter = letter || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    digit = digit || (c >= '0' && c <= '9');
  }
  if (letter && digit) {
    token->properties.insert("alphanum");
    token->properties.insert("nf");
  }
}

bool remove_token_property(Token* token, std::string const& name) {
  return token->properties.erase(name) != 0;
}

// Reads the status at the iterator's current boundary; false without an iterator or language data.
bool is_punctuation(Blackboard const& blackboard, icu::RuleBasedBreakIterator const* iterator) {
  if (iterator == nullptr || blackboard.language_module == nullptr ||
      blackboard.language_module->data == nullptr) {
    return false;
  }
  auto const range = blackboard.language_module->data->token_map.equal_range(
      iterator->getRuleStatus());
  for (auto entry = range.first; entry != range.second; ++entry) {
    if (entry->second.compare(0, 6, "+Punct") == 0) return true;
  }
  return false;
}

}  // namespace qor
