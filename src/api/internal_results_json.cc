/*
 * Writes a document's internal results as one JSON object. The sentences member comes from
 * jsonSentences with the debugging formatter and attribute filter, and a streams array of the
 * document's non-empty text streams follows it. The top-level function only forwards to v2. The v2
 * version writes the braces and separators around both parts through short-lived JsonStream
 * objects on the same stream.
 */
#include "api/internal_results_json.h"

#include <utility>

#include "api/json_sentences.h"
#include "api/json_stream.h"
#include "document/blackboard.h"
#include "document/stream_collection.h"
#include "foundation/text_stream_type.h"

namespace qor {

void stream_internal_results_json_format(Blackboard& blackboard, std::ostream& out) {
  v2::stream_internal_results_json_format(blackboard, out);
}

namespace v2 {

void stream_internal_results_json_format(Blackboard& blackboard, std::ostream& out) {
  JsonStream(out).put('{');
  jsonSentences<DebugJSONFormatter>(blackboard, out, std::make_shared<FilterNothing>(),
                                    json_printer_attribute_filter_dbg());
  JsonStream(out).raw(",\"streams\" : [");
  jsonStreams(blackboard, out);
  JsonStream(out).raw("]}");
}

void jsonStreams(Blackboard& blackboard, std::ostream& out) {
  JsonStream json(out);
  bool first = true;
  for (annotation_stream_info const& stream : get_stream_collection(blackboard)) {
    // Skipped before the comma logic, so an empty stream leaves no stray separator.
    if (stream.text.empty()) continue;
    if (!first) json.put(',');
    first = false;
    json.raw("{ \"type\":");
    json.quoted(get_stream_name(static_cast<text_stream_type>(stream.stream_type)));
    json.raw(",\"text\":");
    json.quoted(stream.text);
    json.put('}');
  }
}

DebugJSONFormatter::DebugJSONFormatter(Blackboard&, std::ostream&,
                                       std::shared_ptr<FilterConceptInterface>,
                                       json_object_printer printer, AttributeKeyFilter const&)
    : printer_(std::move(printer)) {}

void DebugJSONFormatter::operator()(Sentence const& sentence) {
  if (!first_) printer_.json().put(',');
  first_ = false;
  // A null skip filter writes every token and concept; the record is left open, so the bracket
  // below closes it.
  printer_.sentence_members(sentence, nullptr);
  printer_.json().put(']');
}

}  // namespace v2
}  // namespace qor
