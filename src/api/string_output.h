// A text written through a std::ostream into a string of its own, made
// once: std::ostringstream holds a written text twice at the end, in its
// buffer and in the copy that str() returns (C++17), and results JSON is
// the largest text the library writes, while the whole document is alive.

#ifndef ZENTAK_API_STRING_OUTPUT_H_
#define ZENTAK_API_STRING_OUTPUT_H_

#include <cstddef>
#include <exception>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>

namespace qor {
namespace api {

// Appends what is written to `text`, through a small buffer of its own so
// that a character costs no call.
class StringAppendBuffer : public std::streambuf {
 public:
  explicit StringAppendBuffer(std::string& text) : text_(text) {
    setp(chunk_, chunk_ + sizeof chunk_);
  }
  StringAppendBuffer(StringAppendBuffer const&) = delete;
  StringAppendBuffer& operator=(StringAppendBuffer const&) = delete;
  ~StringAppendBuffer() override { flush(); }

 protected:
  int_type overflow(int_type c) override {
    flush();
    if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(char const* s, std::streamsize n) override {
    if (n > epptr() - pptr()) {
      flush();
      text_.append(s, static_cast<std::size_t>(n));
      return n;
    }
    traits_type::copy(pptr(), s, static_cast<std::size_t>(n));
    pbump(static_cast<int>(n));
    return n;
  }
  int sync() override {
    flush();
    return 0;
  }

 private:
  void flush() {
    text_.append(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(chunk_, chunk_ + sizeof chunk_);
  }

  std::string& text_;
  char chunk_[4096];
};

// What `writer(out)` writes to the std::ostream `out`, in a string with
// room for `expected` bytes made first when the memory can be had: a string
// that grows by doubling holds its text twice, old and new buffer, at each
// step, and room never written to costs address space, not memory.
template <class Writer>
std::string write_to_string(Writer&& writer, std::size_t expected = 0) {
  std::string text;
  try {
    text.reserve(expected);
  } catch (std::exception const&) {
    // No room to be had (std::bad_alloc, std::length_error): it grows as
    // it goes.
  }
  {
    StringAppendBuffer buffer(text);
    std::ostream out(&buffer);
    std::forward<Writer>(writer)(out);
  }
  return text;
}

}  // namespace api
}  // namespace qor

#endif  // ZENTAK_API_STRING_OUTPUT_H_
