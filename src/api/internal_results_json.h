// The internal results of a document: a debugging view that shows every
// concept with its state flags, and the document's text streams.
//
//   {"sentences":[ [1,0,3,[[2,0,3,"Sentence",{},{}],...]]],"streams" : [
//    { "type":"literal","text":"..."}]}
//
// Like the results JSON (results_json.h) it merges instance attributes into
// the concepts written; it also stores an empty stream collection "asi" in a
// document that has none.

#ifndef ZENTAK_API_INTERNAL_RESULTS_JSON_H_
#define ZENTAK_API_INTERNAL_RESULTS_JSON_H_

#include <memory>
#include <ostream>

#include "api/json_filters.h"
#include "api/json_printer.h"

namespace qor {

class Blackboard;
class Sentence;

// Forwards to v2::stream_internal_results_json_format.
void stream_internal_results_json_format(Blackboard& blackboard, std::ostream& out);

namespace v2 {

void stream_internal_results_json_format(Blackboard& blackboard, std::ostream& out);

// Writes the stream objects of the document's non-empty text streams, in
// stream order, separated by commas.
void jsonStreams(Blackboard& blackboard, std::ostream& out);

// Writes the sentence records of the internal results: every token and
// concept, no sentence attribute object, and the flag object on concepts.
// The concept filter and the sentence attribute filter are not consulted.
class DebugJSONFormatter {
 public:
  static constexpr bool kFlags = true;

  DebugJSONFormatter(Blackboard& blackboard, std::ostream& out,
                     std::shared_ptr<FilterConceptInterface> filter, json_object_printer printer,
                     AttributeKeyFilter const& sentence_filter);

  void operator()(Sentence const& sentence);

 private:
  json_object_printer printer_;
  bool first_ = true;
};

}  // namespace v2
}  // namespace qor

#endif  // ZENTAK_API_INTERNAL_RESULTS_JSON_H_
