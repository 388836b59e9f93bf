// Results JSON given back as a document: every text either becomes sentences
// that hold the invariants of a document read from JSON (those that need no
// text; imported concepts may lie anywhere inside their sentence), in which
// each concept reaches its end marker walking on from it in its own
// sentence without passing a token that begins at or after its end, or is
// refused with the reader's "Invalid zek/json format," report, and never
// reads past a record.

#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/handles.h"
#include "document/annotation.h"
#include "document/blackboard.h"
#include "engine/json_document.h"
#include "fuzz/fuzz_input.h"
#include "support/analysis_invariants.h"

namespace {

// Whether each concept of `sentence` reaches its end marker walking on from
// it, as rule matching and the writers walk, passing no token that begins at
// or after the concept's end (where a rule's concept test gives up).
bool markers_follow_their_concepts(qor::Sentence const& sentence) {
  for (qor::Annotation const* member = sentence.annotations.head; member != nullptr;
       member = member->next) {
    if (member->type != qor::Annotation::kConcept) continue;
    qor::Annotation const* const marker = static_cast<qor::Concept const*>(member)->end_annotation;
    qor::Annotation const* walk = member;
    while (walk != nullptr && walk != marker) {
      if (walk->type == qor::Annotation::kToken && walk->begin_offset >= member->end_offset) {
        return false;
      }
      walk = walk->next;
    }
    if (walk == nullptr) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A document is made for an analyzer; reading one needs no engine.
  static qor::api::Analyzer analyzer(nullptr, nullptr, nullptr);
  std::string const text(zentak_fuzz::as_text(data, size));
  qor::Blackboard document(&analyzer, nullptr, nullptr, 0);
  qor::JsonToResult result(*document.annotations);
  try {
    qor::json_to_qor_results_v2(result, text);
  } catch (std::runtime_error const& error) {
    zentak_fuzz::require(std::string(error.what()).rfind("Invalid zek/json format,", 0) == 0,
                         "refusals carry the reader's prefix");
    return 0;
  }
  // Without an engine no language can be loaded: the document keeps none.
  result.language.clear();
  qor::results_to_annotations_v2(document, result);
  std::vector<std::string> const violations = zentak_test::document_violations(
      *document.annotations, zentak_test::TextView::read_from_json());
  for (std::string const& violation : violations) std::cerr << violation << '\n';
  zentak_fuzz::require(violations.empty(), "a document read holds the invariants of every analysis");
  for (qor::Annotation const& sentence : *document.annotations) {
    zentak_fuzz::require(markers_follow_their_concepts(static_cast<qor::Sentence const&>(sentence)),
                         "every concept is closed in its own sentence, before any token past it");
  }
  return 0;
}
