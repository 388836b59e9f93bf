// Results JSON given back as a document: every text either becomes sentences
// that hold the invariants of every analysis (those that need no text: the
// document has none of its own) or is refused with the reader's
// "Invalid zek/json format," report, and never reads past a record.

#include <iostream>
#include <string>
#include <vector>

#include "document/annotation.h"
#include "engine/json_document.h"
#include "fuzz/fuzz_input.h"
#include "support/analysis_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string const text(zentak_fuzz::as_text(data, size));
  qor::AnnotationCollection collection;
  qor::JsonToResult result(collection);
  try {
    qor::json_to_qor_results_v2(result, text);
  } catch (std::runtime_error const& error) {
    zentak_fuzz::require(std::string(error.what()).rfind("Invalid zek/json format,", 0) == 0,
                         "refusals carry the reader's prefix");
    return 0;
  }
  std::vector<std::string> const violations =
      zentak_test::document_violations(collection, zentak_test::TextView::none());
  for (std::string const& violation : violations) std::cerr << violation << '\n';
  zentak_fuzz::require(violations.empty(), "a document read holds the invariants of every analysis");
  return 0;
}
