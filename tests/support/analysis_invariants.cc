#include "support/analysis_invariants.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <utility>

#include <nlohmann/json.hpp>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "document/annotation.h"

namespace zentak_test {
namespace {

using nlohmann::json;

// Offsets as written: a record may hold any number.
struct Span {
  std::int64_t begin = 0;
  std::int64_t end = 0;
};

struct TokenRecord {
  Span span;
  std::string literal;
};

struct ConceptRecord {
  Span span;
  std::string uri;
  bool imported = true;  // flagged "import"
};

struct SentenceRecord {
  Span span;
  std::vector<TokenRecord> tokens;
  std::vector<ConceptRecord> concepts;
};

std::string describe(Span span) {
  return "(" + std::to_string(span.begin) + "," + std::to_string(span.end) + ")";
}

std::string describe(TokenRecord const& token) {
  return "token " + describe(token.span) + " \"" + token.literal + "\"";
}

std::string describe(ConceptRecord const& concept_record) {
  return "concept " + describe(concept_record.span) + " " + concept_record.uri;
}

// ---- The documented exceptions ---------------------------------------------
//
// A token's literal differs from the text between its offsets only where the
// analysis rewrites what it read:
//
// 1. Typographic characters in plain form. The tokenizer writes U+2018 and
//    U+2019 as "'" and U+2013 as "-" into literals, so that rules and
//    lexicons meet one spelling.
// 2. Decomposed text composed. A piece of text holding combining marks
//    (U+0300 to U+036F) is composed (NFKC) before it becomes a literal: the
//    lexicons hold composed words.
// 3. A word hyphenated across a line break, joined (the analyzer option
//    "resolve_hyphen", on by default). The sentence splitter moves the rest
//    of the word up to the hyphen in its copy of the text; the token spans
//    the client's text from its first piece to the end of its continuation,
//    and its literal is that text without the hyphen, the blanks after it
//    and the line break.
//
// Measure splits, apostrophe cuts and abbreviation periods cut literals at
// their offsets: their pieces are the text itself and have no exception.

// The text as the tokenizer turns it into a literal (exceptions 1 and 2).
std::string as_literal(std::string_view text) {
  icu::UnicodeString piece =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  bool decomposed = false;
  for (int32_t i = 0; i < piece.length(); ++i) {
    decomposed = decomposed || (piece.charAt(i) >= 0x300 && piece.charAt(i) <= 0x36F);
  }
  if (decomposed) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Normalizer2 const* const nfkc = icu::Normalizer2::getNFKCInstance(status);
    if (U_SUCCESS(status)) piece = nfkc->normalize(piece, status);
  }
  for (int32_t i = 0; i < piece.length(); ++i) {
    char16_t const unit = piece.charAt(i);
    if (unit == 0x2018 || unit == 0x2019) piece.setCharAt(i, u'\'');
    if (unit == 0x2013) piece.setCharAt(i, u'-');
  }
  std::string literal;
  piece.toUTF8String(literal);
  return literal;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_break(char c) { return c == '\r' || c == '\n'; }

// The text [begin, end) without each hyphen that blanks and a line break
// follow, taken out with those blanks and line break (exception 3);
// nullopt when the text holds no such hyphen.
std::optional<std::string> joined_at_line_breaks(std::string_view text, std::size_t begin,
                                                 std::size_t end) {
  std::string joined;
  bool found = false;
  std::size_t kept = begin;
  for (std::size_t hyphen = begin; hyphen < end; ++hyphen) {
    if (text[hyphen] != '-') continue;
    std::size_t rest = hyphen + 1;
    while (rest < end && is_blank(text[rest])) ++rest;
    if (rest == end || !is_line_break(text[rest])) continue;
    while (rest < end && is_line_break(text[rest])) ++rest;
    joined.append(text.substr(kept, hyphen - kept));
    kept = rest;
    hyphen = rest - 1;
    found = true;
  }
  if (!found) return std::nullopt;
  joined.append(text.substr(kept, end - kept));
  return joined;
}

// Whether `literal` is an exception for the text [begin, end).
bool documented_exception(std::string_view text, std::size_t begin, std::size_t end,
                          std::string const& literal) {
  if (as_literal(text.substr(begin, end - begin)) == literal) return true;
  std::optional<std::string> const joined = joined_at_line_breaks(text, begin, end);
  return joined && as_literal(*joined) == literal;
}

// ---- The checks ------------------------------------------------------------

class Checker {
 public:
  explicit Checker(TextView text) : text_(text) {
    if (text.present() && text.offsets() == TextView::Offsets::kCodePoints) {
      std::string_view const bytes = text.text();
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) code_point_starts_.push_back(i);
      }
      code_point_starts_.push_back(bytes.size());
    }
  }

  void check(std::vector<SentenceRecord> const& sentences) {
    std::optional<Span> previous;
    for (std::size_t s = 0; s < sentences.size(); ++s) {
      SentenceRecord const& sentence = sentences[s];
      where_ = "sentence " + std::to_string(s + 1) + " " + describe(sentence.span);
      check_span(sentence.span, "the sentence");
      if (previous && sentence.span.begin < previous->end) {
        report("the sentence begins before the one before it ends " + describe(*previous));
      }
      previous = sentence.span;
      check_tokens(sentence);
      check_concepts(sentence);
    }
  }

  void report(std::string const& what) {
    found_.push_back(where_.empty() ? what : where_ + ": " + what);
  }

  std::vector<std::string> take() { return std::move(found_); }

 private:
  // Offsets in range and in order; the byte offsets of the span when the
  // text is there and the span lies in it.
  std::optional<std::pair<std::size_t, std::size_t>> check_span(Span span,
                                                                std::string const& what) {
    if (span.end < span.begin) report(what + " ends before it begins");
    if (span.begin < 0 || span.end < 0) {
      report(what + " has a negative offset");
      return std::nullopt;
    }
    if (!text_.present()) return std::nullopt;
    std::optional<std::size_t> const begin = byte_offset(span.begin, what);
    std::optional<std::size_t> const end = byte_offset(span.end, what);
    if (!begin || !end || *end < *begin) return std::nullopt;
    return std::make_pair(*begin, *end);
  }

  std::optional<std::size_t> byte_offset(std::int64_t offset, std::string const& what) {
    auto const position = static_cast<std::size_t>(offset);
    if (text_.offsets() == TextView::Offsets::kCodePoints) {
      if (position >= code_point_starts_.size()) {
        report(what + " has offset " + std::to_string(offset) + " beyond the text's " +
               std::to_string(code_point_starts_.size() - 1) + " code points");
        return std::nullopt;
      }
      return code_point_starts_[position];
    }
    std::string_view const text = text_.text();
    if (position > text.size()) {
      report(what + " has offset " + std::to_string(offset) + " beyond the text's " +
             std::to_string(text.size()) + " bytes");
      return std::nullopt;
    }
    if (position < text.size() && (static_cast<unsigned char>(text[position]) & 0xC0) == 0x80) {
      report(what + " has offset " + std::to_string(offset) + " inside a UTF-8 character");
    }
    return position;
  }

  void check_tokens(SentenceRecord const& sentence) {
    std::optional<Span> previous;
    for (TokenRecord const& token : sentence.tokens) {
      std::string const what = describe(token);
      auto const bytes = check_span(token.span, what);
      if (token.span.begin < sentence.span.begin || token.span.end > sentence.span.end) {
        report(what + " lies outside its sentence");
      }
      if (previous && token.span.begin < previous->end) {
        report(what + " begins before the token before it ends " + describe(*previous));
      }
      previous = token.span;
      if (token.literal.empty()) {
        report(what + " has an empty literal");
        continue;
      }
      if (!bytes) continue;
      std::string_view const text = text_.text();
      std::string_view const covered = text.substr(bytes->first, bytes->second - bytes->first);
      if (covered != token.literal &&
          !documented_exception(text, bytes->first, bytes->second, token.literal)) {
        report(what + " differs from the text between its offsets \"" + std::string(covered) +
               "\"");
      }
    }
  }

  void check_concepts(SentenceRecord const& sentence) {
    for (ConceptRecord const& concept_record : sentence.concepts) {
      std::string const what = describe(concept_record);
      check_span(concept_record.span, what);
      if (concept_record.span.begin < sentence.span.begin ||
          concept_record.span.end > sentence.span.end) {
        report(what + " lies outside its sentence");
      }
      bool const spans_sentence = concept_record.span.begin == sentence.span.begin &&
                                  concept_record.span.end == sentence.span.end;
      if (spans_sentence && concept_record.uri == "Sentence") continue;
      // The JSON reader closes each concept it reads after the first token
      // that reaches its end, or at the end of its sentence, and flags all
      // but those named "Sentence" as imported.
      if (text_.from_json() && (concept_record.imported || concept_record.uri == "Sentence")) {
        continue;
      }
      bool begins = false;
      bool ends = false;
      for (TokenRecord const& token : sentence.tokens) {
        begins = begins || token.span.begin == concept_record.span.begin;
        ends = ends || token.span.end == concept_record.span.end;
      }
      if (!begins) report(what + " does not begin where a token begins");
      if (!ends) report(what + " does not end where a token ends");
    }
  }

  TextView const text_;
  std::vector<std::size_t> code_point_starts_;
  std::string where_;
  std::vector<std::string> found_;
};

// ---- Reading the records ---------------------------------------------------

// Reads the records of a results JSON as the parser meets them, without a
// tree of the whole text: a result of some thousand tokens is checked in
// every analysis of the tests and fuzz targets. Records of another shape are
// reported.
class ResultsReader : public nlohmann::json_sax<json> {
 public:
  explicit ResultsReader(Checker& checker) : checker_(checker) {}

  // The sentences read; false when the text is no JSON.
  bool read(std::string_view text, std::vector<SentenceRecord>& sentences) {
    if (!json::sax_parse(text, this)) return false;
    if (!has_sentences_) checker_.report("the results have no sentence list");
    sentences = std::move(sentences_);
    return true;
  }

  bool null() override { return scalar(Scalar::kOther); }
  bool boolean(bool) override { return scalar(Scalar::kOther); }
  bool number_integer(number_integer_t value) override { return integer(value); }
  bool number_unsigned(number_unsigned_t value) override {
    return value <= static_cast<number_unsigned_t>(INT64_MAX)
               ? integer(static_cast<std::int64_t>(value))
               : scalar(Scalar::kOther);
  }
  bool number_float(number_float_t, string_t const&) override { return scalar(Scalar::kOther); }
  bool string(string_t& value) override {
    text_ = std::move(value);
    return scalar(Scalar::kText);
  }
  bool binary(binary_t&) override { return scalar(Scalar::kOther); }
  bool key(string_t& name) override {
    sentences_key_ = stack_.size() == 1 && name == "sentences";
    return true;
  }
  bool start_object(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(true); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const&) override {
    return false;
  }

 private:
  enum class Role { kDocument, kSentences, kSentence, kMembers, kMember, kIgnored };
  enum class Scalar { kInteger, kText, kOther };

  struct Frame {
    Role role;
    std::size_t index = 0;  // the values seen so far, in an array
  };

  // The first fields of a sentence or member record: kind, begin, end and,
  // for a member, its literal or URI.
  struct Fields {
    std::int64_t kind = 0;
    Span span;
    std::string name;
    std::size_t read = 0;  // leading fields of the right type
    bool complete(std::size_t needed) const { return read >= needed; }
  };

  bool integer(std::int64_t value) {
    number_ = value;
    return scalar(Scalar::kInteger);
  }

  bool scalar(Scalar type) {
    if (!stack_.empty()) {
      Frame const& frame = stack_.back();
      if (frame.role == Role::kSentence) take(sentence_fields_, frame.index, type, 3);
      if (frame.role == Role::kMember) take(member_fields_, frame.index, type, 4);
      if (frame.role == Role::kSentences) report_sentence();
      if (frame.role == Role::kMembers) report_member();
    }
    sentences_key_ = false;
    return next();
  }

  // Field `index` of a record of `needed` leading fields.
  void take(Fields& fields, std::size_t index, Scalar type, std::size_t needed) {
    if (index >= needed || fields.read != index) return;
    bool const wanted = index < 3 ? type == Scalar::kInteger : type == Scalar::kText;
    if (!wanted) return;
    if (index == 0) fields.kind = number_;
    if (index == 1) fields.span.begin = number_;
    if (index == 2) fields.span.end = number_;
    if (index == 3) fields.name = std::move(text_);
    ++fields.read;
  }

  // Counts a finished value in the enclosing array.
  bool next() {
    if (!stack_.empty()) ++stack_.back().index;
    return true;
  }

  bool open(bool array) {
    Role role = Role::kIgnored;
    if (stack_.empty()) {
      if (!array) role = Role::kDocument;
    } else {
      Frame const& parent = stack_.back();
      if (parent.role == Role::kDocument && sentences_key_ && array) {
        role = Role::kSentences;
        has_sentences_ = true;
      } else if (parent.role == Role::kSentences && array) {
        role = Role::kSentence;
        sentence_fields_ = Fields();
        sentence_ = SentenceRecord();
        members_read_ = false;
      } else if (parent.role == Role::kSentence && parent.index == 3 && array) {
        role = Role::kMembers;
        members_read_ = true;
      } else if (parent.role == Role::kMembers && array) {
        role = Role::kMember;
        member_fields_ = Fields();
      }
      if (role == Role::kIgnored && parent.role == Role::kSentences) report_sentence();
      if (role == Role::kIgnored && parent.role == Role::kMembers) report_member();
    }
    sentences_key_ = false;
    stack_.push_back({role, 0});
    return true;
  }

  bool close() {
    Role const role = stack_.back().role;
    stack_.pop_back();
    if (role == Role::kSentence) finish_sentence();
    if (role == Role::kMember) finish_member();
    return next();
  }

  void finish_sentence() {
    if (!sentence_fields_.complete(3) || sentence_fields_.kind != 1 || !members_read_) {
      report_sentence();
      return;
    }
    sentence_.span = sentence_fields_.span;
    sentences_.push_back(std::move(sentence_));
  }

  void finish_member() {
    Fields& fields = member_fields_;
    if (!fields.complete(4)) {
      report_member();
    } else if (fields.kind == 3) {
      sentence_.tokens.push_back({fields.span, std::move(fields.name)});
    } else if (fields.kind == 2) {
      sentence_.concepts.push_back({fields.span, std::move(fields.name)});
    }
  }

  // The place in the sentence list of the record being read, from 1.
  std::size_t sentence_record() const {
    for (auto frame = stack_.rbegin(); frame != stack_.rend(); ++frame) {
      if (frame->role == Role::kSentences) return frame->index + 1;
    }
    return 0;
  }
  void report_sentence() {
    checker_.report("sentence record " + std::to_string(sentence_record()) +
                    " is of another shape");
  }
  void report_member() {
    checker_.report("a member record of sentence record " + std::to_string(sentence_record()) +
                    " is of another shape");
  }

  Checker& checker_;
  std::vector<Frame> stack_;
  bool sentences_key_ = false;
  bool has_sentences_ = false;
  std::int64_t number_ = 0;
  std::string text_;
  Fields sentence_fields_;
  Fields member_fields_;
  SentenceRecord sentence_;
  bool members_read_ = false;
  std::vector<SentenceRecord> sentences_;
};

std::vector<SentenceRecord> read_document(qor::AnnotationCollection const& collection) {
  std::vector<SentenceRecord> sentences;
  for (qor::Annotation const* node = collection.head; node != nullptr; node = node->next) {
    if (node->type != qor::Annotation::kSentence) continue;
    auto const& sentence = static_cast<qor::Sentence const&>(*node);
    SentenceRecord record;
    record.span = {sentence.begin_offset, sentence.end_offset};
    for (qor::Annotation const* member = sentence.annotations.head; member != nullptr;
         member = member->next) {
      Span const span{member->begin_offset, member->end_offset};
      if (member->type == qor::Annotation::kToken) {
        record.tokens.push_back({span, static_cast<qor::Token const*>(member)->literal});
      } else if (member->type == qor::Annotation::kConcept) {
        auto const* const concept_member = static_cast<qor::Concept const*>(member);
        record.concepts.push_back({span, concept_member->uri,
                                   concept_member->state.test(qor::Concept::import)});
      }
    }
    sentences.push_back(std::move(record));
  }
  return sentences;
}

}  // namespace

std::vector<std::string> results_violations(std::string_view results_json, TextView text) {
  Checker checker(text);
  std::vector<SentenceRecord> sentences;
  if (!ResultsReader(checker).read(results_json, sentences)) return {"the results are no JSON text"};
  checker.check(sentences);
  return checker.take();
}

std::vector<std::string> document_violations(qor::AnnotationCollection const& sentences,
                                             TextView text) {
  Checker checker(text);
  checker.check(read_document(sentences));
  return checker.take();
}

}  // namespace zentak_test
