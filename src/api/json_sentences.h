// The "sentences" member that both results writers share; they differ in
// the sentence formatter, which writes one sentence record.

#ifndef ZENTAK_API_JSON_SENTENCES_H_
#define ZENTAK_API_JSON_SENTENCES_H_

#include <memory>
#include <ostream>
#include <utility>

#include "api/json_filters.h"
#include "api/json_printer.h"
#include "document/annotation.h"
#include "document/blackboard.h"

namespace qor {
namespace v2 {

// Writes `"sentences":[ ` and a record of every sentence of the document,
// then `]`. The formatter is made from the document, the stream, the concept
// filter, a record printer and the sentence attribute filter, and is called
// with each sentence; Formatter::kFlags says whether concept records carry
// the flag object.
template <typename Formatter>
void jsonSentences(Blackboard& blackboard, std::ostream& out,
                   std::shared_ptr<FilterConceptInterface> filter,
                   AttributeKeyFilter const& sentence_filter) {
  JsonStream(out).raw("\"sentences\":[ ");
  Formatter formatter(
      blackboard, out, std::move(filter),
      json_object_printer(blackboard, out, get_offset_mapper(blackboard), get_filter(blackboard),
                          json_printer_attribute_filter_none(), Formatter::kFlags),
      sentence_filter);
  for (Annotation* sentence = blackboard.annotations->head; sentence != nullptr;
       sentence = sentence->next) {
    if (sentence->type == Annotation::kSentence) formatter(static_cast<Sentence const&>(*sentence));
  }
  JsonStream(out).put(']');
}

}  // namespace v2
}  // namespace qor

#endif  // ZENTAK_API_JSON_SENTENCES_H_
