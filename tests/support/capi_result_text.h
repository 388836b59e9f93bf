// The text of a C API result as the invariants checker
// (support/analysis_invariants.h) reads it: none for a document read from
// JSON, code points where the result's options ask its results for
// code-point offsets, bytes otherwise.

#ifndef ZENTAK_TESTS_SUPPORT_CAPI_RESULT_TEXT_H_
#define ZENTAK_TESTS_SUPPORT_CAPI_RESULT_TEXT_H_

#include <string_view>

#include "support/analysis_invariants.h"
#include "zentak/api.h"

namespace zentak_test {

// `text` is what `result` was analysed from; it must outlive the view. For
// the document itself (`as_written` false) offsets are always bytes.
TextView result_text(qor_object* result, std::string_view text, bool as_written);

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_CAPI_RESULT_TEXT_H_
