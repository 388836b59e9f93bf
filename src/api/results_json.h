// The results JSON of a document: what a client gets for a result, what the
// class wrapper reads back and what the analyzer reads again with
// "input_type" "json". docs/results-json.md describes the format.
//
//   {"id":"doc-1","language":"en","sentences":[ [1,0,11,[member,...]],...]}
//
// Writing adds to each concept written the attributes of the entity
// instance it mentions; nothing else in the document changes. Exceptions of
// the options, the instance stores and the stream reach the caller, with
// what was written so far left in the stream.

#ifndef ZENTAK_API_RESULTS_JSON_H_
#define ZENTAK_API_RESULTS_JSON_H_

#include <memory>
#include <ostream>

#include "api/json_filters.h"
#include "api/json_printer.h"

namespace qor {

class Blackboard;
class Sentence;

// Forwards to v2::stream_json_api_format.
void stream_json_api_format(Blackboard& blackboard, std::ostream& out);

namespace v2 {

// Writes the results JSON of the document. The option "annotation_filter"
// (document, then analyzer) chooses the concepts: "__debug__" all of them,
// "__compiler__" ZkcFilter's, anything else and no option ImportOnlyFilter's.
void stream_json_api_format(Blackboard& blackboard, std::ostream& out);

// Writes `"id":"..."` when the document's own options have "id" (the
// analyzer's do not count); true when it wrote it.
bool jsonDocumentId(Blackboard& blackboard, std::ostream& out);
// Writes `"language":"..."`.
void jsonLanguage(Blackboard& blackboard, std::ostream& out);

// Writes the sentence records of the results JSON:
//   [1,begin,end,[member,...]]            or, when the first member is a
//   [1,begin,end,[member,...],{attributes}]  concept with own attributes.
class DefaultJSONFormatter {
 public:
  static constexpr bool kFlags = false;

  DefaultJSONFormatter(Blackboard& blackboard, std::ostream& out,
                       std::shared_ptr<FilterConceptInterface> filter, json_object_printer printer,
                       AttributeKeyFilter const& sentence_filter);

  void operator()(Sentence const& sentence);

 private:
  std::shared_ptr<FilterConceptInterface> filter_;
  json_object_printer printer_;
  AttributeKeyFilter const& sentence_filter_;
  bool first_ = true;
};

}  // namespace v2
}  // namespace qor

#endif  // ZENTAK_API_RESULTS_JSON_H_
