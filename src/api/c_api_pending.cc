// The C API functions of the domain-description, compilation and
// language-identification families that this version does not offer yet: each fails with code 1 "not
// available yet" and returns its family's failure value, so that clients
// link against the whole interface today.

#include <cstdint>
#include <string>

#include "zentak/api.h"

#include "api/error_record.h"
#include "api/thread_texts.h"
#include "foundation/exception.h"

namespace {

template <class Result>
Result not_available(qor_exception* error, Result failure) {
  return qor::api::guarded(error, failure, [&]() -> Result {
    throw qor::Exception("not available yet");
  });
}

qor_object* const kNoHandle = nullptr;
char const* const kNoText = nullptr;

}  // namespace

extern "C" {

int qor_api_domain_filename(qor_object*, char*, size_t*, qor_exception* error) {
  return not_available(error, 0);
}

char const* qor_api_domain_info(qor_object*, qor_exception* error) {
  return not_available(error, "");
}

int qor_api_get_domain_concept_list(char const*, char*, int*, qor_exception* error) {
  return not_available(error, 0);
}

int qor_api_get_domain_concepts(char const*, char*, int*, qor_exception* error) {
  return not_available(error, 0);
}

char const* qor_api_compile_domain(char const*, size_t, qor_exception* error) {
  return not_available(error, kNoText);
}

char const* qor_api_expand_pipeline(char const*, size_t, char const*, size_t, bool, bool,
                                    char const*, size_t, qor_exception* error) {
  std::string& text = qor::api::thread_texts().pipline_data;
  text.clear();
  return not_available(error, text.c_str());
}

bool qor_api_is_valid_version_format(char const*, size_t, qor_exception* error) {
  return not_available(error, false);
}

qor_object* qor_api_get_lid_engine(qor_object*, char const*, size_t, qor_exception* error) {
  return not_available(error, kNoHandle);
}

size_t qor_api_language_identification(qor_object*, char const*, size_t, char*, size_t,
                                       qor_exception* error) {
  return not_available(error, size_t{0});
}

qor_object* qor_api_language_identification_section(qor_object*, char const*, size_t,
                                                    qor_exception* error) {
  return not_available(error, kNoHandle);
}

// No record to fail in: no result handle exists yet, so there is no text.
char const* qor_api_language_identification_section_json(qor_object*) { return ""; }

char const* qor_api_language_longname(char const*, qor_exception* error) {
  return not_available(error, kNoText);
}

qor_object* qor_api_create_filter(char const*, size_t, qor_exception* error) {
  return not_available(error, kNoHandle);
}

qor_object* qor_api_filter_process(qor_object*, qor_object*, qor_exception* error) {
  return not_available(error, kNoHandle);
}

char const* qor_api_filter_info(qor_object*, size_t*, qor_exception* error) {
  return not_available(error, kNoText);
}

}  // extern "C"
