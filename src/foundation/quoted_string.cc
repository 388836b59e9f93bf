/*
 * Writes the wrapped text straight into the stream's buffer as a quoted, JSON-escaped literal, and
 * sets badbit when the buffer refuses any part.
 */
#include "foundation/quoted_string.h"

#include "foundation/json_escape.h"

namespace qor {

std::ostream& operator<<(std::ostream& out, encoded_quoted_string const& quoted) {
  std::ostream::sentry const ready(out);
  if (!ready) return out;
  std::streambuf& buffer = *out.rdbuf();
  if (buffer.sputc('"') == std::streambuf::traits_type::eof() ||
      !json::write_escaped(buffer, quoted.text) ||
      buffer.sputc('"') == std::streambuf::traits_type::eof()) {
    out.setstate(std::ios_base::badbit);
  }
  return out;
}

}  // namespace qor
