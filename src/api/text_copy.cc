/*
 * Copies a text into caller memory in two ways: all or nothing with a NUL, or strncpy-style within
 * a bound. Both report the text's full length, so a caller can size a buffer and call again.
 */
#include "api/text_copy.h"

#include <algorithm>
#include <cstring>

namespace qor {
namespace api {

int copy_out(std::string const& text, char* buffer, std::size_t* length) {
  if (length == nullptr) return 0;
  // "abc" with *length 3 fits and writes four bytes; with 2, nothing is written and *length
  // becomes 3.
  bool const fits = text.size() <= *length;
  *length = text.size();
  if (!fits || buffer == nullptr) return 0;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return 1;
}

std::size_t copy_bounded(std::string const& text, char* buffer, std::size_t capacity) {
  if (buffer != nullptr) {
    // "abcdef" with capacity 4 copies "abcd" without a NUL and returns 6; "ab" copies two bytes
    // and zeroes two.
    std::size_t const copied = std::min(text.size(), capacity);
    std::memcpy(buffer, text.data(), copied);
    std::memset(buffer + copied, 0, capacity - copied);
  }
  return text.size();
}

}  // namespace api
}  // namespace qor
