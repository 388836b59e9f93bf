/*
 * Guards the 24 value bits of a label and writes numeric labels as the "0x" texts that label
 * replacement reads back.
 */
#include "compiler/builder/label_text.h"

#include <cstdio>

#include "format/label_kinds.h"
#include "foundation/exception.h"

namespace qor {
namespace compiler {

std::uint32_t label_value(std::uint64_t value) {
  if (value > label::kValueMask) throw FatalException("too many ids for the label encoding");
  return static_cast<std::uint32_t>(value);
}

namespace detail {

std::string make_string_id(std::uint32_t value) {
  // "0x", at most 8 hex digits of a 32-bit value and the terminator fit in 11 bytes.
  char text[11];
  int const length = std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace detail
}  // namespace compiler
}  // namespace qor
