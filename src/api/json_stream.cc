/*
 * Implements JsonStream's number and quoted writers and the failure path that stops all further
 * output.
 */
#include "api/json_stream.h"

#include <charconv>

#include "foundation/json_escape.h"

namespace qor {

void JsonStream::number(std::int64_t value) {
  // 24 bytes fit any int64 in decimal with its sign, so to_chars always succeeds.
  char digits[24];
  auto const result = std::to_chars(digits, digits + sizeof digits, value);
  raw(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void JsonStream::quoted(std::string_view text) {
  put('"');
  if (buffer_ != nullptr && !json::write_escaped(*buffer_, text)) fail();
  put('"');
}

void JsonStream::fail() {
  buffer_ = nullptr;
  out_.setstate(std::ios_base::badbit);
}

}  // namespace qor
