/*
 * Builds a diagnostic form of a text by decoding it code point by code point, then copying each
 * code point as UTF-8 or writing its hexadecimal value between angle brackets.
 */
#include "compiler/passes/unicode_print.h"

#include <cstdint>
#include <cstdio>
#include <set>

#include <unicode/uchar.h>

#include "foundation/utf8.h"

namespace qor {
namespace compiler {
namespace analytics {
namespace {

bool printable(std::uint32_t code_point) {
  return (code_point >= 0x20 && code_point <= 0x2F) ||
         u_isalnum(static_cast<UChar32>(code_point)) != 0;
}

}  // namespace

std::string unicode_print(std::string const& text) {
  static std::set<char> const kNoEscapable;
  std::string out;
  out.reserve(text.size());
  std::string::const_iterator position = text.begin();
  while (position != text.end()) {
    std::uint32_t const code_point = string::unicode::next_parse(position, text.end(), kNoEscapable);
    if (printable(code_point)) {
      string::append_utf8(code_point, out);
    } else {
      // Sixteen bytes hold the at most eight hex digits of a 32-bit value plus the terminator.
      char hex[16];
      std::snprintf(hex, sizeof hex, "%x", code_point);
      out += "<\\u";
      out += hex;
      out += '>';
    }
  }
  return out;
}

}  // namespace analytics
}  // namespace compiler
}  // namespace qor
