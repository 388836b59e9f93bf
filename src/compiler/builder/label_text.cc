#include "compiler/builder/label_text.h"

#include <cstdio>

namespace qor {
namespace compiler {
namespace detail {

std::string make_string_id(std::uint32_t value) {
  char text[11];
  int const length = std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace detail
}  // namespace compiler
}  // namespace qor
