/*
 * Defines the document nodes and the label bookkeeping the rule matcher relies on. Tokens keep a
 * sorted id vector that is searched by binary search, while a concept holds one id and hides it
 * once deleted. Concepts forward attribute calls to their ConceptAttributes and test rule
 * conditions by literal or pattern. End markers keep their concepts ordered by begin offset.
 * clear_encoded_stream resets every id before a domain encodes the document again.
 */
#include "document/annotation.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "foundation/logging.h"
#include "foundation/regex.h"

namespace qor {

IIsEncodable::~IIsEncodable() = default;
void IIsEncodable::push(unsigned const&) {}
bool IIsEncodable::has(unsigned const&) const { return false; }
bool IIsEncodable::requires_match() const { return false; }
bool IIsEncodable::requires_match(bool const&) { return false; }

Annotation::Annotation(Type type, std::uint32_t begin_offset, std::uint32_t end_offset)
    : type(type), begin_offset(begin_offset), end_offset(end_offset) {}

Annotation::~Annotation() = default;

Sentence::Sentence(std::uint32_t begin_offset, std::uint32_t end_offset)
    : Annotation(kSentence, begin_offset, end_offset) {}

// Deleting the members here makes the sentence own its list; the collection's destructor deletes
// each sentence, so every member goes with it.
Sentence::~Sentence() { zentak::common::delete_nodes(annotations); }

Token::Token(std::string literal, std::uint32_t begin_offset, std::uint32_t end_offset)
    : Annotation(kToken, begin_offset, end_offset), literal(std::move(literal)) {}

Token::~Token() = default;

void Token::push(unsigned const& id) {
  // upper_bound places a repeated id after its equals, keeping the vector ascending: pushing 5
  // into {3,5,9} gives {3,5,5,9}.
  encoded_ids.insert(std::upper_bound(encoded_ids.begin(), encoded_ids.end(), id), id);
}

bool Token::has(unsigned const& id) const {
  return std::binary_search(encoded_ids.begin(), encoded_ids.end(), id);
}

Concept::Concept(std::string uri, std::uint32_t begin_offset, std::uint32_t end_offset)
    : Annotation(kConcept, begin_offset, end_offset), uri(std::move(uri)) {}

Concept::~Concept() = default;

void Concept::push(unsigned const& id) { encoded_id = id; }

// A deleted concept keeps its id but answers false for every id, so the matcher passes over it
// without the id being cleared.
bool Concept::has(unsigned const& id) const { return !state.test(deleted) && id == encoded_id; }

bool Concept::has_attribute(std::string const& key) const { return attributes.has_attribute(key); }

std::string const& Concept::get_attribute(std::string const& key) const {
  return attributes.get_attribute(key);
}

void Concept::remove_attribute(std::string const& key, std::string const& value) {
  attributes.remove_attribute(key, value);
}

void Concept::remove_attributes(std::string const& key) {
  // Goes to the own list directly, so the shared list and the mentions sharing it are untouched.
  attributes.attributes.remove_attributes(key);
}

void Concept::clear_attributes() { attributes.attributes.clear(); }

bool Concept::add(Attributes::value_type const& pair, ConceptAttributeStoreType store) {
  return attributes.add(pair, store);
}

bool Concept::add(std::string const& key, std::string const& value,
                  ConceptAttributeStoreType store) {
  return attributes.add(key, value, store);
}

unsigned Concept::add(Attributes const& list, ConceptAttributeStoreType store) {
  return attributes.add(list, store);
}

namespace {

// Whether a value of `key` in the own list, then in the shared list, passes
// `test`.
template <typename Test>
bool any_value(ConceptAttributes const& store, std::string const& key, Test const& test) {
  Attributes const* const lists[] = {&store.attributes, store.shared_attributes.get()};
  for (Attributes const* list : lists) {
    // Without a shared list only own values are tried.
    if (list == nullptr) continue;
    auto const values = list->values(key);
    for (auto pair = values.first; pair != values.second; ++pair) {
      if (test(to_string(pair->second).c_str())) return true;
    }
  }
  return false;
}

}  // namespace

bool Concept::match(std::pair<std::string, boost::any> const& condition) const {
  std::string const& text = to_string(condition.second);
  // An empty condition has no marker and matches nothing.
  if (text.empty()) return false;
  // Skips the one-character marker: for "\"Paris" the literal is "Paris", and for "/P.*" the
  // expression is "P.*".
  char const* const rest = text.c_str() + 1;
  if (text.front() == '"') {
    return any_value(attributes, condition.first,
                     [rest](char const* value) { return std::strcmp(value, rest) == 0; });
  }
  Regex pattern;
  // A pattern that fails to compile is logged as a warning and makes this condition false instead
  // of ending the whole match with an exception.
  try {
    pattern = zek_regex(rest);
  } catch (std::exception const& e) {
    wlog::log(wlog::kRuntime, wlog::kWarning, [&](std::ostream& out) {
      out << text << "/ is not a valid regular expression: \"" << e.what() << '"';
    });
    return false;
  }
  return any_value(attributes, condition.first, [&pattern](char const* value) {
    // Matching over the whole range [value, value + strlen) means a pattern matching only part of
    // a value fails.
    return pattern.regex_match(value, value + std::strlen(value));
  });
}

EndAnnotation::EndAnnotation(std::uint32_t offset) : Annotation(kEndAnnotation, offset, offset) {}

EndAnnotation::~EndAnnotation() = default;

void EndAnnotation::add(Concept* c) {
  // Begin offsets compare as signed 32-bit values: texts of 2 GiB and more
  // are not supported.
  auto const begin = static_cast<std::int32_t>(c->begin_offset);
  // Finds the first entry whose begin is not greater than c's. With entries beginning at 9, 5, 5,
  // a new concept beginning at 5 goes before the existing ones, giving 9, 5 (new), 5, 5.
  auto position =
      std::partition_point(concepts.begin(), concepts.end(), [begin](Annotation const* entry) {
        return static_cast<std::int32_t>(entry->begin_offset) > begin;
      });
  concepts.insert(position, c);
}

EndOfStream::EndOfStream(std::uint32_t offset) : Annotation(kEndOfStream, offset, offset) {}

EndOfStream::~EndOfStream() = default;

AnnotationCollection::~AnnotationCollection() { zentak::common::delete_nodes(*this); }

void clear_encoded_stream(AnnotationCollection& document) {
  for (Annotation& node : document) {
    // Each node of the collection must be a sentence, since it is cast without checking its type.
    auto& sentence = static_cast<Sentence&>(node);
    sentence.encoded_ids.clear();
    sentence.extra_encoded_ids.clear();
    for (Annotation& member : sentence.annotations) {
      // End markers and the end-of-stream node record no ids, so they are passed over.
      if (member.type == Annotation::kToken) {
        static_cast<Token&>(member).encoded_ids.clear();
      } else if (member.type == Annotation::kConcept) {
        static_cast<Concept&>(member).encoded_id = 0;
      }
    }
  }
}

}  // namespace qor
