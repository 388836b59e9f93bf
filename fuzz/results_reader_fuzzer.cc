// Results JSON read back by the class wrapper: every text either becomes a
// document or is refused with the reader's "Invalid zek/json format," report,
// never reads past a record, and leaves nothing behind once the document is
// deleted.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz/fuzz_input.h"
#include "zentak/common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader takes a NUL-terminated text: an inner NUL ends it.
  std::string const text(zentak_fuzz::as_text(data, size));
  zentak::common::RawPtrList<zentak::common::Annotation> document;
  zentak::common::JsonToResult target(document);
  try {
    zentak::common::json_to_qor_results_v2(target, text.c_str());
  } catch (std::runtime_error const& error) {
    zentak_fuzz::require(std::string(error.what()).rfind("Invalid zek/json format,", 0) == 0,
                         "refusals carry the reader's prefix");
  }
  zentak::common::delete_nodes(document);
  return 0;
}
