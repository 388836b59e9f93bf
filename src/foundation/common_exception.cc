/*
 * Rethrows a qor_exception record as the C++ exception that its code selects.
 */
#include <cstring>

#include "zentak/exception.h"

namespace zentak {
namespace common {

Exception::Exception(std::string const& message) : std::runtime_error(message) {}

JsonException::JsonException(std::string const& message) : Exception(message) {}

void handle_exception(qor_exception const& error) {
  // Any other code returns without throwing.
  if (error.code < 1 || error.code > 5) return;
  // strnlen stops at the array's end when no zero byte ends the message.
  std::string const message(error.message, strnlen(error.message, sizeof error.message));
  switch (error.code) {
    case 1:
      throw Exception(message);
    case 4:
      throw std::logic_error(message);
    case 5:
      throw JsonException(message);
    // Codes 2 and 3.
    default:
      throw std::runtime_error(message);
  }
}

}  // namespace common
}  // namespace zentak
