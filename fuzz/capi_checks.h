// Helpers of the fuzz targets that call the C API.

#ifndef ZENTAK_FUZZ_CAPI_CHECKS_H_
#define ZENTAK_FUZZ_CAPI_CHECKS_H_

#include <cstddef>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "zentak/api.h"

namespace zentak_fuzz {

// The text of `rest` up to its first NUL byte; `rest` moves past that byte
// (to empty when there is none).
inline std::string_view next_part(std::string_view& rest) {
  std::size_t const end = rest.find('\0');
  std::string_view const part = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return part;
}

// A C call either succeeds with a clear error record or fails with a code and
// a message, never both and never neither.
inline void require_reported(bool succeeded, qor_exception const& error, char const* what) {
  require(succeeded == (error.code == 0), what);
  require(error.code == 0 || error.message[0] != '\0', what);
}

}  // namespace zentak_fuzz

#endif  // ZENTAK_FUZZ_CAPI_CHECKS_H_
