// Results JSON given back as a document: every text either becomes sentences
// or is refused with the reader's "Invalid zek/json format," report, and
// never reads past a record.

#include <string>

#include "document/annotation.h"
#include "engine/json_document.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string const text(zentak_fuzz::as_text(data, size));
  qor::AnnotationCollection collection;
  qor::JsonToResult result(collection);
  try {
    qor::json_to_qor_results_v2(result, text);
  } catch (std::runtime_error const& error) {
    zentak_fuzz::require(std::string(error.what()).rfind("Invalid zek/json format,", 0) == 0,
                         "refusals carry the reader's prefix");
  }
  return 0;
}
