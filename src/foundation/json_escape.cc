#include "foundation/json_escape.h"

namespace qor {
namespace json {
namespace {

// The letter of a short escape, or 0 when the byte needs a \u00XX escape or
// none at all.
char short_escape(unsigned char byte) {
  switch (byte) {
    case 0x08: return 'b';
    case 0x09: return 't';
    case 0x0A: return 'n';
    case 0x0C: return 'f';
    case 0x0D: return 'r';
    case 0x22: return '"';
    case 0x5C: return '\\';
    default: return 0;
  }
}

}  // namespace

std::string escape_string(std::string const& text) {
  // Count first so that the common case (nothing to escape) is one copy and
  // the other case one allocation.
  size_t extra = 0;
  for (unsigned char byte : text) {
    if (short_escape(byte) != 0) {
      extra += 1;
    } else if (byte < 0x20) {
      extra += 5;
    }
  }
  if (extra == 0) return text;

  static char const kHex[] = "0123456789abcdef";
  std::string result(text.size() + extra, '\\');
  size_t out = 0;
  for (unsigned char byte : text) {
    if (char const letter = short_escape(byte)) {
      result[out + 1] = letter;
      out += 2;
    } else if (byte < 0x20) {
      result[out + 1] = 'u';
      result[out + 2] = '0';
      result[out + 3] = '0';
      result[out + 4] = kHex[byte >> 4];
      result[out + 5] = kHex[byte & 0x0F];
      out += 6;
    } else {
      result[out++] = static_cast<char>(byte);
    }
  }
  return result;
}

}  // namespace json
}  // namespace qor
