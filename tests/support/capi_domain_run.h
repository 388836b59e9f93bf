// The tiny analyzer's sentence run through a domain with the C API alone, as
// a client does it: analyzer, document, domain, process, JSON.
//
//   zentak_test::CApiDomainRun run(engine, "geo");
//   ASSERT_TRUE(run.ok());
//   run.json();  // the document with the domain's concepts

#ifndef ZENTAK_TESTS_SUPPORT_CAPI_DOMAIN_RUN_H_
#define ZENTAK_TESTS_SUPPORT_CAPI_DOMAIN_RUN_H_

#include <cstddef>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "zentak/api.h"

namespace zentak_test {

// Mentions a person with a name of the tiny language ("Zorvex" carries "nf")
// and a city.
constexpr char kTinyPersonAndCity[] = "John Zorvex lives in New York.";

// Holds its handles until it goes; a failing call is reported to the test and
// leaves ok() false.
class CApiDomainRun {
 public:
  CApiDomainRun(qor_object* engine, char const* domain_name) { run(engine, domain_name); }
  ~CApiDomainRun() {
    for (qor_object* handle : {domain_, result_, analyzer_}) {
      if (handle != nullptr) qor_api_dec_ref(handle, nullptr);
    }
  }
  CApiDomainRun(CApiDomainRun const&) = delete;
  CApiDomainRun& operator=(CApiDomainRun const&) = delete;

  bool ok() const { return ok_; }
  std::string const& json() const { return json_; }
  qor_object* domain() const { return domain_; }

 private:
  void run(qor_object* engine, char const* domain_name) {
    analyzer_ = qor_api_get_analyzer(engine, R"({"language":"tiny"})", 0, &error_);
    if (analyzer_ == nullptr) return fail("qor_api_get_analyzer");
    result_ = qor_api_analyze_document(analyzer_, kTinyPersonAndCity,
                                       std::strlen(kTinyPersonAndCity), "{}", 0, &error_);
    if (result_ == nullptr) return fail("qor_api_analyze_document");
    domain_ = qor_api_load_domain(engine, domain_name, "{}", 0, &error_);
    if (domain_ == nullptr) return fail("qor_api_load_domain");
    if (qor_api_domain_process(domain_, result_, &error_) != result_) {
      return fail("qor_api_domain_process");
    }
    std::size_t length = 0;
    char const* const buffer = qor_api_get_result_json_buffer(result_, &length, &error_);
    if (buffer == nullptr) return fail("qor_api_get_result_json_buffer");
    json_.assign(buffer, length);
    ok_ = error_.code == 0;
    if (!ok_) fail("the run");
  }

  void fail(char const* call) {
    ADD_FAILURE() << call << " failed: " << error_.code << " " << error_.message;
  }

  qor_exception error_ = {0, {0}};
  qor_object* analyzer_ = nullptr;
  qor_object* result_ = nullptr;
  qor_object* domain_ = nullptr;
  std::string json_;
  bool ok_ = false;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_CAPI_DOMAIN_RUN_H_
