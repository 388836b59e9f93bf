// Checks every analysis that a C API test program makes against the
// invariants of support/analysis_invariants.h, without a line in any test:
// the program is linked with
//
//   -Wl,--wrap=qor_api_analyze_document,--wrap=qor_api_analyze_result,
//   --wrap=qor_api_domain_process,--wrap=qor_api_get_result_json_buffer
//
// so that these calls, the library's own included, reach the functions
// below, which call the library and check what it answered: the document
// after each analysis and domain run, the results JSON whenever it is
// written. A violation fails the running test.
//
// A document does not own its text, so the text a result was analysed from
// is kept here, beside a weak pointer that tells whether the document still
// lives; the results of a document analysed from elsewhere are checked
// without their text.

#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "api/handle_cast.h"
#include "api/handles.h"
#include "document/annotation.h"
#include "document/blackboard.h"
#include "support/analysis_invariants.h"
#include "support/capi_result_text.h"
#include "zentak/api.h"

extern "C" {
qor_object* __real_qor_api_analyze_document(qor_object* analyzer, char const* text,
                                            size_t text_length, char const* options,
                                            size_t options_length, qor_exception* error);
qor_object* __real_qor_api_analyze_result(qor_object* analyzer, qor_object* result,
                                          qor_exception* error);
qor_object* __real_qor_api_domain_process(qor_object* domain, qor_object* result,
                                          qor_exception* error);
char const* __real_qor_api_get_result_json_buffer(qor_object* result, size_t* length,
                                                  qor_exception* error);
}

namespace {

using zentak_test::TextView;

std::shared_ptr<qor::Blackboard> document_of(qor_object* result) {
  auto const* handle = qor::api::handle_cast<qor::api::Blackboard>(result);
  return handle == nullptr ? nullptr : handle->get();
}

// The texts of the documents analysed so far that still live.
class AnalysedTexts {
 public:
  static AnalysedTexts& get() {
    static AnalysedTexts texts;
    return texts;
  }

  void keep(std::shared_ptr<qor::Blackboard> const& document, std::string_view text) {
    std::lock_guard<std::mutex> const lock(mutex_);
    for (auto kept = texts_.begin(); kept != texts_.end();) {
      kept = kept->second.first.expired() ? texts_.erase(kept) : std::next(kept);
    }
    texts_[document.get()] = {document, std::string(text)};
  }

  // The text `document` was analysed from; false when it is not known.
  bool find(std::shared_ptr<qor::Blackboard> const& document, std::string& text) {
    std::lock_guard<std::mutex> const lock(mutex_);
    auto const kept = texts_.find(document.get());
    if (kept == texts_.end() || kept->second.first.lock() != document) return false;
    text = kept->second.second;
    return true;
  }

 private:
  std::mutex mutex_;
  std::map<qor::Blackboard const*, std::pair<std::weak_ptr<qor::Blackboard>, std::string>>
      texts_;
};

void expect_invariants(std::vector<std::string> const& violations, char const* what) {
  if (violations.empty()) return;
  std::string listed;
  for (std::string const& line : violations) listed += "\n  " + line;
  ADD_FAILURE() << what << " breaks the invariants of every analysis:" << listed;
}

void check_document(qor_object* result) {
  std::shared_ptr<qor::Blackboard> const document = document_of(result);
  if (document == nullptr || document->annotations == nullptr) return;
  std::string text;
  bool const known = AnalysedTexts::get().find(document, text);
  TextView const view =
      known ? zentak_test::result_text(result, text, false) : TextView::none();
  expect_invariants(zentak_test::document_violations(*document->annotations, view),
                    "the analysed document");
}

}  // namespace

extern "C" {

qor_object* __wrap_qor_api_analyze_document(qor_object* analyzer, char const* text,
                                            size_t text_length, char const* options,
                                            size_t options_length, qor_exception* error) {
  // Taken before the call: the offsets must point at the text as the client
  // passed it.
  std::string const passed = text != nullptr ? std::string(text, text_length) : std::string();
  qor_object* const result = __real_qor_api_analyze_document(analyzer, text, text_length,
                                                             options, options_length, error);
  std::shared_ptr<qor::Blackboard> const document = document_of(result);
  if (document != nullptr && text != nullptr) AnalysedTexts::get().keep(document, passed);
  check_document(result);
  return result;
}

qor_object* __wrap_qor_api_analyze_result(qor_object* analyzer, qor_object* result,
                                          qor_exception* error) {
  qor_object* const analysed = __real_qor_api_analyze_result(analyzer, result, error);
  check_document(analysed);
  return analysed;
}

qor_object* __wrap_qor_api_domain_process(qor_object* domain, qor_object* result,
                                          qor_exception* error) {
  qor_object* const processed = __real_qor_api_domain_process(domain, result, error);
  check_document(processed);
  return processed;
}

char const* __wrap_qor_api_get_result_json_buffer(qor_object* result, size_t* length,
                                                  qor_exception* error) {
  char const* const json = __real_qor_api_get_result_json_buffer(result, length, error);
  std::shared_ptr<qor::Blackboard> const document = document_of(result);
  if (json == nullptr || document == nullptr) return json;
  std::string text;
  bool const known = AnalysedTexts::get().find(document, text);
  std::size_t const size = length != nullptr ? *length : std::strlen(json);
  TextView const view =
      known ? zentak_test::result_text(result, text, true) : TextView::none();
  expect_invariants(zentak_test::results_violations(std::string_view(json, size), view),
                    "the results JSON");
  return json;
}

}  // extern "C"
