// Reading a document back from the results JSON (format version 2) that the
// library wrote earlier, possibly enriched by domains since:
//
//   {"language": "en", "id": "d1",
//    "sentences": [[1, begin, end, [records...], {sentence attributes}?]]}
//
// ("document": {"sentences": [...]} is read in place of "sentences"). Records
// are positional arrays: a token [3, begin, end, "literal", [properties],
// [readings]], a concept [2, begin, end, "uri", {attributes}?]; records of
// other kinds are skipped. A reading is [stem, pos, then feature strings and
// arrays of component readings]. Lists may also be objects (their values in
// key order), a single value, or null.
//
// The reader rebuilds the annotation list and completes what the format does
// not carry: each sentence's "Sentence" concept (a first concept record
// "Sentence" is taken for it), the blackboard's sentence index, the end
// markers of the concepts (each concept except "Sentence" flagged "import")
// and each sentence's end of stream.

#ifndef ZENTAK_ENGINE_JSON_DOCUMENT_H_
#define ZENTAK_ENGINE_JSON_DOCUMENT_H_

#include <cstddef>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace qor {

class AnnotationCollection;
class Blackboard;

// The state of one reading.
struct JsonToResult {
  explicit JsonToResult(AnnotationCollection& collection) : collection(collection) {}

  // The blackboard's annotation list; sentences are appended to it.
  AnnotationCollection& collection;
  // As the document gives them; empty when absent.
  std::string language;
  std::string id;
};

// Reads the JSON text, up to its first NUL but never past `length` bytes,
// into the blackboard (json_to_qor_results_v2, then
// results_to_annotations_v2).
void json_to_annotations_v2(Blackboard& blackboard, char const* text, std::size_t length);

// How deeply a document may nest arrays and objects. What the library
// writes nests 7 levels down to a token's reading (8 under "document") and
// 2 more for each level of component readings, of which a compound has a
// few; the reading of components recurses once per level.
constexpr int kMaxDocumentNesting = 64;

// Parses the text and appends its sentences. Every failure (syntax, a value
// of the wrong type, a record too short, no sentence list) throws
// std::runtime_error "Invalid zek/json format," followed directly by the
// cause, e.g. "Invalid document object, missing 'sentence' section.". Text
// nested deeper than kMaxDocumentNesting is refused as its parse reaches
// the first level beyond, before anything deeper is read, with the cause
// "Document nested deeper than 64 levels.". The sentences read before the
// failure stay.
void json_to_qor_results_v2(JsonToResult& result, std::string const& text);

// One sentence record, with its members, appended to `collection`. Kinds are
// read as std::int32_t and offsets as std::uint32_t (floating-point numbers
// truncated toward zero, booleans as 0 or 1); component readings by
// recursion, one call per level (json_to_qor_results_v2 bounds the nesting
// of what it hands on). Throws the JSON library's errors, std::out_of_range
// "number out of range: <number>" for a kind or an offset that does not fit
// its type (a negative offset among them), and std::runtime_error for spans
// that cannot be placed, appending nothing:
// "A token (4,2) ends before it begins." A sentence must begin after the one
// before it ends, and not where a member of that one begins (the library
// finds a member's sentence by its begin offset); its tokens lie inside it
// in order, each with a literal; its concepts lie inside it, beginning and
// ending anywhere there (inside a token or past the last one, as another
// tool may have annotated them). Wherever a concept record stands in the
// list, its concept goes just before the first token that ends after the
// concept begins (the first one it overlaps, else the one after it), or
// past the last token when none does; concepts that go before one token
// keep their order. A first concept record other than "Sentence" gets a
// second sentence concept, just after the first: both open the sentence.
void add_sentence(nlohmann::json const& record, AnnotationCollection& collection);

// The document's language when it names one (loaded through the engine; its
// failures propagate; without one the document keeps the analyzer's) and
// its option "id" when it has one, the sentence index, the
// concepts' end markers and the ends of stream. A concept's marker follows
// the first token from the concept on that reaches its end when that token
// begins before the concept's end, else the last token between the concept
// and that one (the concept ends between tokens). A concept that covers no
// token (between tokens, before the first or past the last) is closed after
// the concepts just after it that it encloses, sharing their marker, as
// insertion closes a concept made of a match of such a concept. When no
// token from the concept on reaches its end and no concept follows the ones
// it encloses, the marker ends its sentence.
void results_to_annotations_v2(Blackboard& blackboard, JsonToResult const& result);

}  // namespace qor

#endif  // ZENTAK_ENGINE_JSON_DOCUMENT_H_
