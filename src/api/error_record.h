// How C API functions report failures: whatever escapes a function's body
// becomes a code and a message in the caller's error record, and the
// function returns its failure value.
//
//   return api::guarded(error, nullptr, [&] { ...; return handle; });

#ifndef ZENTAK_API_ERROR_RECORD_H_
#define ZENTAK_API_ERROR_RECORD_H_

#include <string>

#include "zentak/api.h"

namespace qor {
namespace api {

// Records the exception being handled; call only inside a catch block. The
// first matching class gives the code: qor::JSONThrowException 5,
// qor::Exception 1, std::runtime_error 3, std::logic_error 4,
// std::exception 2; anything else 2 with "unknown exception". The message
// is what() cut to at most 1,023 bytes at a UTF-8 character boundary,
// NUL-padded to the end of the field. Nothing is written for a null record.
void record_current_exception(qor_exception* error) noexcept;

// Runs `body`; returns what it returns, or `failure` after recording what
// escaped it.
template <class Result, class Body>
Result guarded(qor_exception* error, Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    record_current_exception(error);
    return failure;
  }
}

// For bodies without a result.
template <class Body>
void guarded(qor_exception* error, Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    record_current_exception(error);
  }
}

// The string of `length` bytes at `text`. A null text with a nonzero length
// throws std::logic_error "basic_string::_S_construct null not valid".
std::string make_string(char const* text, std::size_t length);
// Throws as make_string for a null text with a nonzero length, for calls
// that read the text where it is.
void require_text(char const* text, std::size_t length);
// The same for a NUL-terminated text; null throws as above.
std::string make_string(char const* text);

}  // namespace api
}  // namespace qor

#endif  // ZENTAK_API_ERROR_RECORD_H_
