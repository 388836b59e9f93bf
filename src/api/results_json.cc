/*
 * Writes a document's results as one JSON object: the id when the document's options have one,
 * then the language, then the sentences. A concept filter chosen from the "annotation_filter"
 * option and the sentence attribute filter go to jsonSentences. jsonSentences gives each sentence
 * to a DefaultJSONFormatter, which places commas between records and closes each one.
 */
#include "api/results_json.h"

#include <string>
#include <utility>

#include "api/json_sentences.h"
#include "api/json_stream.h"
#include "document/annotation.h"
#include "document/blackboard.h"

namespace qor {

void stream_json_api_format(Blackboard& blackboard, std::ostream& out) {
  v2::stream_json_api_format(blackboard, out);
}

namespace v2 {
namespace {

std::shared_ptr<FilterConceptInterface> concept_filter(Blackboard& blackboard) {
  IOptions const& options = *blackboard.options_anywhere;
  if (options.has("annotation_filter")) {
    std::string const name = options.get("annotation_filter");
    // Names match exactly; any other value falls through to the import-only default.
    if (name == "__debug__") return std::make_shared<FilterNothing>();
    if (name == "__compiler__") return std::make_shared<ZkcFilter>();
  }
  return std::make_shared<ImportOnlyFilter>();
}

}  // namespace

void stream_json_api_format(Blackboard& blackboard, std::ostream& out) {
  auto filter = concept_filter(blackboard);
  JsonStream(out).put('{');
  // The comma follows the id only when the id was written, so a document without one starts with
  // "language".
  if (jsonDocumentId(blackboard, out)) JsonStream(out).put(',');
  jsonLanguage(blackboard, out);
  JsonStream(out).put(',');
  jsonSentences<DefaultJSONFormatter>(blackboard, out, std::move(filter), get_filter(blackboard));
  JsonStream(out).put('}');
}

bool jsonDocumentId(Blackboard& blackboard, std::ostream& out) {
  if (blackboard.options == nullptr || !blackboard.options->has("id")) return false;
  JsonStream json(out);
  json.raw("\"id\":");
  json.quoted(blackboard.options->get("id"));
  return true;
}

void jsonLanguage(Blackboard& blackboard, std::ostream& out) {
  JsonStream json(out);
  json.raw("\"language\":");
  json.quoted(blackboard.language);
}

DefaultJSONFormatter::DefaultJSONFormatter(Blackboard&, std::ostream&,
                                           std::shared_ptr<FilterConceptInterface> filter,
                                           json_object_printer printer,
                                           AttributeKeyFilter const& sentence_filter)
    : filter_(std::move(filter)), printer_(std::move(printer)), sentence_filter_(sentence_filter) {}

void DefaultJSONFormatter::operator()(Sentence const& sentence) {
  JsonStream& json = printer_.json();
  // first_ lives in the formatter, so commas go between sentence records and never before the
  // first.
  if (!first_) json.put(',');
  first_ = false;
  printer_.sentence_members(sentence, filter_.get());
  // Sentence attributes come only from a first member that is a concept, and only its own
  // attributes make the object appear; shared ones do not.
  Annotation const* const first_member = sentence.annotations.head;
  if (first_member != nullptr && first_member->type == Annotation::kConcept) {
    auto const& concept = static_cast<Concept const&>(*first_member);
    if (!concept.attributes.attributes.empty()) {
      json.put(',');
      to_json(json.stream(), concept.attributes, sentence_filter_);
    }
  }
  // Closes the sentence record after the optional attribute object.
  json.put(']');
}

}  // namespace v2
}  // namespace qor
