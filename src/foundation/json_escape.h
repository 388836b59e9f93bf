// Escaping text for use inside a JSON string literal.

#ifndef ZENTAK_FOUNDATION_JSON_ESCAPE_H_
#define ZENTAK_FOUNDATION_JSON_ESCAPE_H_

#include <streambuf>
#include <string>
#include <string_view>

namespace qor {
namespace json {

// Escapes quote, backslash and the control bytes 0x00-0x1F (short escapes
// \b \t \n \f \r where JSON has them, \u00XX with lower-case hex digits
// otherwise). Well-formed UTF-8, "/" and DEL are copied unchanged. Each
// maximal ill-formed UTF-8 subsequence (a stray continuation byte, a cut
// sequence, an overlong form, a surrogate, a value above U+10FFFF) becomes
// one U+FFFD, so that the result is always valid JSON text:
//   "a\"b"         -> a\"b
//   "\xc3\xa9\xff" -> \xc3\xa9 \xef\xbf\xbd
std::string escape_string(std::string const& text);

// Writes what escape_string(text) gives straight into `out`, without building
// it. False when the buffer refused some of it.
bool write_escaped(std::streambuf& out, std::string_view text);

// Writes `text` unchanged into `out`. Short texts go byte by byte through
// the buffer's inline path, which beats its virtual bulk write for the
// handful of bytes that most JSON pieces are. False when the buffer refused
// some of it.
inline bool put_bytes(std::streambuf& out, std::string_view text) {
  if (text.size() > 16) {
    return out.sputn(text.data(), static_cast<std::streamsize>(text.size())) ==
           static_cast<std::streamsize>(text.size());
  }
  for (char const c : text) {
    if (out.sputc(c) == std::streambuf::traits_type::eof()) return false;
  }
  return true;
}

}  // namespace json
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_JSON_ESCAPE_H_
