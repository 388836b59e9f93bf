// Writes the pieces of a JSON text straight into a stream's buffer: the
// results writers put out millions of small pieces, and the formatting layer
// of std::ostream (a sentry and a locale per piece) would dominate them.

#ifndef ZENTAK_API_JSON_STREAM_H_
#define ZENTAK_API_JSON_STREAM_H_

#include <cstdint>
#include <ostream>
#include <string_view>

#include "foundation/json_escape.h"

namespace qor {

// Writes to the buffer of `out`, which must outlive it. A stream that is not
// good at construction gets nothing. When the buffer refuses a byte the
// stream gets badbit (throwing std::ios_base::failure when its exception
// mask asks for that) and nothing more is written through this object.
// Output through `out` itself may be mixed in: neither side buffers.
class JsonStream {
 public:
  explicit JsonStream(std::ostream& out) : out_(out), buffer_(out.good() ? out.rdbuf() : nullptr) {}

  std::ostream& stream() const { return out_; }

  void put(char c) {
    if (buffer_ != nullptr && buffer_->sputc(c) == std::streambuf::traits_type::eof()) fail();
  }
  // Bytes as they are: punctuation and texts known to need no escaping.
  void raw(std::string_view text) {
    if (buffer_ != nullptr && !json::put_bytes(*buffer_, text)) fail();
  }
  // In decimal, without leading zeros.
  void number(std::int64_t value);
  // Between double quotes, escaped (json::escape_string).
  void quoted(std::string_view text);

 private:
  void fail();

  std::ostream& out_;
  std::streambuf* buffer_;
};

}  // namespace qor

#endif  // ZENTAK_API_JSON_STREAM_H_
