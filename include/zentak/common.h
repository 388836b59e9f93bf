/*
 * The class wrapper's common part: handle ownership, options, the callable
 * interface of analyzers and domains, and a document read back from results
 * JSON as sentences, tokens, readings and concepts. Header-only over the C
 * API (zentak/api.h); the engine, analyzer and domain classes are in
 * zentak/engine.h, zentak/analyzer.h and zentak/domain.h.
 *
 * Every C call is made with a fresh error record whose code is zeroed, and
 * the record is then handed to handle_exception (zentak/exception.h), so a
 * failure surfaces as an exception and a stale code never does.
 */

#ifndef ZENTAK_COMMON_H_
#define ZENTAK_COMMON_H_

#include <cmath>
#include <cstdint>
#include <exception>
#include <iostream>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "zentak/api.h"
#include "zentak/exception.h"
#include "zentak/raw_ptr_list.h"

namespace zentak {
namespace analyzer {
class Results;
}  // namespace analyzer

namespace common {

/* Options of engines, analyzers, domains and documents, in key order. */
using OptionMap = std::map<std::string, std::string>;

/* An error record ready for a C call: code 0, empty message. */
inline qor_exception fresh_record() {
  qor_exception error;
  error.code = 0;
  error.message[0] = '\0';
  return error;
}

/*
 * `options` as the C API takes them: one compact JSON object of strings in
 * key order, UTF-8 kept as it is, quotes, backslashes and control characters
 * escaped; "{}" for no options. Text that is not UTF-8 throws the JSON
 * library's type error.
 */
inline std::string options_to_string(OptionMap const& options) {
  return nlohmann::json(options).dump();
}

/*
 * Owns one reference to a C handle (null allowed). Constructed from a handle
 * it adopts the reference the creating call returned; a copy takes one more,
 * destruction gives one back. Nothing is called for a null handle but
 * qor_api_construct on construction.
 */
class Object {
 public:
  explicit Object(qor_object* handle) : handle_(handle) {
    qor_exception error = fresh_record();
    qor_api_construct(handle_, &error);
    handle_exception(error);
  }
  Object(Object const& other) : handle_(other.handle_) { add_ref(); }
  Object& operator=(Object const& other) {
    if (handle_ != other.handle_) {
      release();
      handle_ = other.handle_;
      add_ref();
    }
    return *this;
  }
  /* A failed release is written to standard error; nothing is thrown. */
  virtual ~Object() { release(); }

  qor_object* handle() const { return handle_; }

 private:
  void add_ref() const {
    if (handle_ == nullptr) return;
    qor_exception error = fresh_record();
    qor_api_add_ref(handle_, &error);
    handle_exception(error);
  }
  void release() noexcept {
    if (handle_ == nullptr) return;
    try {
      qor_exception error = fresh_record();
      qor_api_dec_ref(handle_, &error);
      handle_exception(error);
    } catch (std::exception const& failure) {
      std::cerr << failure.what() << '\n';
    }
  }

  qor_object* handle_;
};

/*
 * What analyzers and domains offer: a call on a text with per-document
 * options, which by default does nothing and returns a Results without
 * handles (defined in zentak/analyzer.h), and a call on an existing Results.
 */
class CallableInterface {
 public:
  virtual analyzer::Results operator()(std::string const& text,
                                       OptionMap const& options = {}) const;
  virtual analyzer::Results operator()(analyzer::Results results) const = 0;
  virtual ~CallableInterface() = default;
};

/* ---- A document read back from results JSON ------------------------------ */

constexpr std::int32_t kSentence = 1;
constexpr std::int32_t kConcept = 2;
constexpr std::int32_t kToken = 3;

/*
 * One element of a document: its kind (kSentence, kConcept, kToken) and its
 * offsets as the JSON has them. A copy is in no list.
 */
struct Annotation : BaseHook<Annotation> {
  Annotation(std::int32_t kind_in, std::int32_t begin_in, std::int32_t end_in)
      : kind(kind_in), begin(begin_in), end(end_in) {}
  Annotation(Annotation const& other)
      : BaseHook<Annotation>(), kind(other.kind), begin(other.begin), end(other.end) {}
  Annotation& operator=(Annotation const&) = delete;
  virtual ~Annotation() = default;

  std::int32_t kind;
  std::int32_t begin;
  std::int32_t end;
};

/* A sentence: its tokens and concepts in the order of the JSON, which it
 * owns and deletes. */
struct Sentence : Annotation {
  Sentence(std::int32_t begin_in, std::int32_t end_in) : Annotation(kSentence, begin_in, end_in) {}
  Sentence(Sentence const&) = delete;
  ~Sentence() override { delete_nodes(members); }

  RawPtrList<Annotation> members;
};

/* One reading of a token, with the readings of a compound's components. */
struct MorphData {
  std::string pos;
  std::string stem;
  std::vector<std::string> features;
  std::vector<MorphData> components;
  double weight = 1.0;
};

struct Token : Annotation {
  Token(std::int32_t begin_in, std::int32_t end_in, std::string literal_in)
      : Annotation(kToken, begin_in, end_in), literal(std::move(literal_in)) {}

  std::string literal;
  std::vector<MorphData> readings;
  std::set<std::string> properties;
};

struct Concept : Annotation {
  Concept(std::int32_t begin_in, std::int32_t end_in, std::string uri_in)
      : Annotation(kConcept, begin_in, end_in), uri(std::move(uri_in)) {}

  /* The concept name. */
  std::string uri;
  /* Not filled by the reader; free for its users. */
  std::string text;
  /* In the order read; a name may repeat. */
  std::vector<std::pair<std::string, std::string>> attributes;
};

/* The target of one read: the caller's list, which the read appends to, and
 * the document's language and id when the JSON has them. */
struct JsonToResult {
  explicit JsonToResult(RawPtrList<Annotation>& annotations_in) : annotations(annotations_in) {}

  RawPtrList<Annotation>& annotations;
  std::string language;
  std::string id;
};

namespace reader_detail {

/* Component readings nest no deeper than this: the reader recurses once per
 * level, and results JSON never comes close. */
constexpr int kMaxReadingDepth = 64;

/* An integer field that must lie in [low, 2^31 - 1]: an integer as it is, a
 * floating-point number by its whole part (3.7 is 3), a boolean as 0 or 1.
 * A number outside throws std::out_of_range "number out of range: " and the
 * number as JSON writes it, rather than passing on its low bits; any other
 * type throws the JSON library's "type must be number" error. */
inline std::int32_t read_int(nlohmann::json const& value,
                             std::int32_t low = std::numeric_limits<std::int32_t>::min()) {
  constexpr std::int32_t high = std::numeric_limits<std::int32_t>::max();
  switch (value.type()) {
    case nlohmann::json::value_t::number_integer: {
      std::int64_t const number = value.get<std::int64_t>();
      if (number >= low && number <= high) return static_cast<std::int32_t>(number);
      break;
    }
    case nlohmann::json::value_t::number_unsigned:
      if (value.get<std::uint64_t>() <= static_cast<std::uint64_t>(high)) {
        return static_cast<std::int32_t>(value.get<std::uint64_t>());
      }
      break;
    case nlohmann::json::value_t::number_float: {
      // The bounds are exact as doubles, and NaN fails both tests.
      double const whole = std::trunc(value.get<double>());
      if (whole >= low && whole <= high) return static_cast<std::int32_t>(whole);
      break;
    }
    default:
      return value.get<std::int32_t>();
  }
  throw std::out_of_range("number out of range: " + value.dump());
}

/* An offset: an integer field that is not negative. */
inline std::int32_t read_offset(nlohmann::json const& value) { return read_int(value, 0); }

inline std::string read_string(nlohmann::json const& value) { return value.get<std::string>(); }

/* Appends the readings of `list` to `readings`; fields are read with
 * bounds-checked access. */
inline void read_readings(nlohmann::json const& list, std::vector<MorphData>& readings,
                          int depth) {
  if (depth > kMaxReadingDepth) {
    throw std::runtime_error("component readings nested deeper than " +
                             std::to_string(kMaxReadingDepth) + " levels.");
  }
  for (nlohmann::json const& reading : list) {
    MorphData data;
    data.stem = read_string(reading.at(0));
    data.pos = read_string(reading.at(1));
    readings.push_back(std::move(data));
    MorphData& added = readings.back();
    for (std::size_t i = 2; i < reading.size(); ++i) {
      nlohmann::json const& element = reading[i];
      if (element.is_array()) {
        read_readings(element, added.components, depth + 1);
      } else if (element.is_string()) {
        added.features.push_back(element.get<std::string>());
      }
    }
  }
}

inline void read_token(nlohmann::json const& record, std::int32_t begin, std::int32_t end,
                       Sentence& sentence) {
  auto* const token = new Token(begin, end, read_string(record.at(3)));
  sentence.members.push_back(token);
  for (nlohmann::json const& property : record.at(4)) {
    token->properties.insert(read_string(property));
  }
  read_readings(record.at(5), token->readings, 0);
}

inline void read_concept(nlohmann::json const& record, std::int32_t begin, std::int32_t end,
                         Sentence& sentence) {
  auto* const concept_ = new Concept(begin, end, read_string(record.at(3)));
  sentence.members.push_back(concept_);
  if (record.size() <= 4) return;
  for (auto const& member : record[4].items()) {
    for (nlohmann::json const& value : member.value()) {
      concept_->attributes.emplace_back(member.key(), read_string(value));
    }
  }
}

}  // namespace reader_detail

/*
 * Appends one sentence of results JSON, the record `record`
 * ([kind, begin, end, [member records...], ...]), to `annotations`: member
 * records of kind 3 become Tokens ([3, begin, end, literal, [properties],
 * [readings]]), of kind 2 Concepts ([2, begin, end, uri, {attributes}]);
 * other kinds add nothing. A record whose kind is a boolean is skipped
 * before anything else of it is read, as the library's reader skips it.
 * Every field is read with bounds-checked access: a short record throws the
 * JSON library's out-of-range error, and what was appended before stays.
 * Kinds and offsets must fit the signed 32-bit fields, and offsets must not
 * be negative (reader_detail::read_int); which holds for everything the
 * library writes for a text, as it refuses texts of 2 GiB or more.
 */
inline void add_sentence(nlohmann::json const& record, RawPtrList<Annotation>& annotations) {
  reader_detail::read_int(record.at(0));
  std::int32_t const begin = reader_detail::read_offset(record.at(1));
  std::int32_t const end = reader_detail::read_offset(record.at(2));
  auto* const sentence = new Sentence(begin, end);
  annotations.push_back(sentence);
  for (nlohmann::json const& member : record.at(3)) {
    nlohmann::json const& kind_field = member.at(0);
    if (kind_field.is_boolean()) continue;
    std::int32_t const kind = reader_detail::read_int(kind_field);
    std::int32_t const member_begin = reader_detail::read_offset(member.at(1));
    std::int32_t const member_end = reader_detail::read_offset(member.at(2));
    if (kind == kToken) {
      reader_detail::read_token(member, member_begin, member_end, *sentence);
    } else if (kind == kConcept) {
      reader_detail::read_concept(member, member_begin, member_end, *sentence);
    }
  }
}

/*
 * Reads the results JSON `text` (NUL-terminated; null reads as empty) into
 * `target`: its "language" and "id", and the sentences of "document" ->
 * "sentences", or of a top-level "sentences" when there is no "document".
 * Every failure is thrown as std::runtime_error "Invalid zek/json format,"
 * followed by the cause; sentences read before it stay in the list.
 */
inline void json_to_qor_results_v2(JsonToResult& target, char const* text) {
  try {
    nlohmann::json json = nlohmann::json::parse(text == nullptr ? "" : text);
    if (!json.is_object()) {
      throw std::runtime_error("Invalid document object, missing 'sentence' section.");
    }
    if (json.contains("language")) target.language = reader_detail::read_string(json["language"]);
    if (json.contains("id")) target.id = reader_detail::read_string(json["id"]);
    nlohmann::json* sentences = nullptr;
    if (json.contains("document")) {
      sentences = &json["document"]["sentences"];
    } else if (json.contains("sentences")) {
      sentences = &json["sentences"];
    } else {
      throw std::runtime_error("Invalid document object, missing 'sentence' section.");
    }
    for (nlohmann::json const& sentence : *sentences) add_sentence(sentence, target.annotations);
  } catch (std::exception const& failure) {
    throw std::runtime_error(std::string("Invalid zek/json format,") + failure.what());
  }
}

/* ---- Walking and printing a document ------------------------------------- */

/*
 * Walks annotations for `Derived`, which has visit overloads for Sentence,
 * Concept and Token (a Sentence visit decides whether to walk its members).
 */
template <class Derived>
class Visitor {
 public:
  void visit_all(RawPtrList<Annotation> const& annotations) {
    for (Annotation const& annotation : annotations) dispatch(annotation);
  }

  void dispatch(Annotation const& annotation) {
    Derived& self = static_cast<Derived&>(*this);
    if (auto const* sentence = dynamic_cast<Sentence const*>(&annotation)) {
      self.visit(*sentence);
    } else if (auto const* token = dynamic_cast<Token const*>(&annotation)) {
      self.visit(*token);
    } else if (auto const* concept_ = dynamic_cast<Concept const*>(&annotation)) {
      self.visit(*concept_);
    }
  }

 protected:
  ~Visitor() = default;
};

namespace printer_detail {

/* The markup that tells the rich printer's entries from the plain one's. */
struct Tags {
  char const* uri_open;
  char const* uri_close;
  char const* attributes_open;
  char const* attributes_close;
  char const* literal_open;
  char const* literal_close;
  char const* stem_open;
  char const* stem_close;
};

constexpr Tags kPlainTags{"", "", "", "", "", "", "", ""};
constexpr Tags kRichTags{"<uri>",     "</uri>",     "<default>", "</default>",
                         "<literal>", "</literal>", "<stem>",    "</stem>"};

/*
 * The state of one printer: its stream, the concepts visited and not yet
 * closed, whether a line is open (a closing line " }uri" waits for its end)
 * and whether offsets are written. Every entry first ends an open line; the
 * last end comes from the destructor.
 */
class PrinterState {
 public:
  PrinterState(std::ostream& out, bool offsets, Tags const& tags)
      : out_(out), offsets_(offsets), tags_(tags) {}
  PrinterState(PrinterState const&) = delete;
  PrinterState& operator=(PrinterState const&) = delete;
  ~PrinterState() { end_line(); }

  std::vector<Concept const*> const& concepts() const { return concepts_; }
  bool line_open() const { return line_open_; }

  /* Writes a line feed and flushes when a line is open. */
  void end_line() {
    if (!line_open_) return;
    out_ << '\n';
    out_.flush();
    line_open_ = false;
  }

  /* "s(begin,end)" on a line of its own; the concepts of the previous
   * sentence are forgotten. */
  void sentence(Sentence const& sentence) {
    end_line();
    out_ << "s(" << sentence.begin << ',' << sentence.end << ")\n";
    concepts_.clear();
  }

  /* "   {uri @ key=value; ...": the concept stays open until a token reaches
   * its end. */
  void concept_entry(Concept const& concept_) {
    end_line();
    concepts_.push_back(&concept_);
    out_ << "   {" << tags_.uri_open << concept_.uri << tags_.uri_close;
    if (!concept_.attributes.empty()) {
      out_ << " @ " << tags_.attributes_open;
      for (auto const& attribute : concept_.attributes) {
        out_ << attribute.first << '=' << attribute.second << "; ";
      }
      out_ << tags_.attributes_close;
    }
    out_ << '\n';
  }

  /* "    t(begin,end) "literal" (properties) readings" on its own line, then
   * " }uri" for each open concept that ends with it, the latest opened first,
   * on one line left open. */
  void token_entry(Token const& token) {
    end_line();
    out_ << "    ";
    if (offsets_) out_ << "t(" << token.begin << ',' << token.end << ") ";
    out_ << '"' << tags_.literal_open << token.literal << tags_.literal_close << "\" ";
    if (!token.properties.empty()) {
      out_ << '(';
      char const* separator = "";
      for (std::string const& property : token.properties) {
        out_ << separator << property;
        separator = ", ";
      }
      out_ << ')';
    }
    char const* separator = "";
    for (MorphData const& reading : token.readings) {
      out_ << separator;
      reading_entry(reading);
      separator = ", ";
    }
    out_ << '\n';
    for (auto open = concepts_.end(); open != concepts_.begin();) {
      --open;
      if ((*open)->end > token.end) continue;
      if (!line_open_) out_ << "  ";
      line_open_ = true;
      out_ << " }" << (*open)->uri;
      open = concepts_.erase(open);
    }
  }

 private:
  void reading_entry(MorphData const& reading) {
    out_ << "['" << tags_.stem_open << reading.stem << tags_.stem_close << "':" << reading.pos;
    for (std::string const& feature : reading.features) out_ << ", +" << feature;
    if (!reading.components.empty()) {
      out_ << ' ';
      for (MorphData const& component : reading.components) reading_entry(component);
    }
    out_ << ']';
  }

  std::ostream& out_;
  std::vector<Concept const*> concepts_;
  bool line_open_ = false;
  bool offsets_;
  Tags const& tags_;
};

/* The visits of both printers; `Derived` gives the markup. */
template <class Derived>
class Printer : public Visitor<Derived> {
 public:
  void visit(Sentence const& sentence) {
    state_.sentence(sentence);
    this->visit_all(sentence.members);
  }
  void visit(Concept const& concept_) { state_.concept_entry(concept_); }
  void visit(Token const& token) { state_.token_entry(token); }

  /* The concepts of the current sentence not yet closed, in visiting order. */
  std::vector<Concept const*> const& concepts() const { return state_.concepts(); }
  bool line_open() const { return state_.line_open(); }

 protected:
  Printer(std::ostream& out, bool offsets, Tags const& tags) : state_(out, offsets, tags) {}
  ~Printer() = default;

 private:
  PrinterState state_;
};

}  // namespace printer_detail

/*
 * Renders a document as text for rule-test reports: a line per sentence,
 * concept and token, concept closings after the token that ends them. Token
 * offsets are written when `offsets` is set. Destroying the printer ends an
 * open line with a line feed and flushes the stream.
 *
 *   AnnotationPrinter printer(std::cout, true);
 *   printer.visit_all(*results.parse_results(true));
 */
class AnnotationPrinter : public printer_detail::Printer<AnnotationPrinter> {
 public:
  explicit AnnotationPrinter(std::ostream& out, bool offsets = false)
      : Printer(out, offsets, printer_detail::kPlainTags) {}
};

/* AnnotationPrinter with the concept name, attributes, literal and stems
 * marked up as <uri>, <default>, <literal> and <stem> elements. */
class AnnotationRichPrinter : public printer_detail::Printer<AnnotationRichPrinter> {
 public:
  explicit AnnotationRichPrinter(std::ostream& out, bool offsets = false)
      : Printer(out, offsets, printer_detail::kRichTags) {}
};

}  // namespace common
}  // namespace zentak

#endif /* ZENTAK_COMMON_H_ */
