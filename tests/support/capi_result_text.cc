/*
 * Picks how the invariants checker reads a C API result's text: no view for a handle that is not a
 * document, a JSON view for input read from JSON, otherwise code points or bytes.
 */
#include "support/capi_result_text.h"

#include <string>

#include "api/handle_cast.h"
#include "api/handles.h"
#include "api/json_printer.h"
#include "document/blackboard.h"

namespace zentak_test {

TextView result_text(qor_object* result, std::string_view text, bool as_written) {
  auto const* handle = qor::api::handle_cast<qor::api::Blackboard>(result);
  if (handle == nullptr) return TextView::none();
  qor::Blackboard const& document = *handle->get();
  if (document.options_anywhere->get("input_type") == "json") return TextView::read_from_json();
  qor::v2::OffsetMapper const mapper = qor::v2::get_offset_mapper(document);
  // Only written results can switch to code points, and only when the document maps offsets
  // through a Unicode mapper.
  if (as_written && mapper.target<qor::v2::UnicodeMapper>() != nullptr) {
    return TextView::code_points(text);
  }
  return TextView::bytes(text);
}

}  // namespace zentak_test
