#include "api/error_record.h"

#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

#include "foundation/exception.h"

namespace qor {
namespace api {
namespace {

constexpr std::size_t kMessageSize = sizeof(qor_exception::message);

void fill(qor_exception& error, int code, char const* message) {
  std::size_t length = std::strlen(message);
  if (length >= kMessageSize) {
    length = kMessageSize - 1;
    // Back to the lead byte of the character that would be split (at most
    // three continuation bytes precede the first one left out), so that the
    // field never ends inside a UTF-8 sequence.
    std::size_t const floor = length - 3;
    while (length > floor && (static_cast<unsigned char>(message[length]) & 0xC0) == 0x80) {
      --length;
    }
  }
  error.code = code;
  std::memcpy(error.message, message, length);
  std::memset(error.message + length, 0, kMessageSize - length);
}

constexpr char kNullText[] = "basic_string::_S_construct null not valid";

}  // namespace

void record_current_exception(qor_exception* error) noexcept {
  if (error == nullptr) return;
  try {
    throw;
  } catch (JSONThrowException const& e) {
    fill(*error, 5, e.what());
  } catch (Exception const& e) {
    fill(*error, 1, e.what());
  } catch (std::runtime_error const& e) {
    fill(*error, 3, e.what());
  } catch (std::logic_error const& e) {
    fill(*error, 4, e.what());
  } catch (std::exception const& e) {
    fill(*error, 2, e.what());
  } catch (...) {
    fill(*error, 2, "unknown exception");
  }
}

std::string make_string(char const* text, std::size_t length) {
  require_text(text, length);
  return length == 0 ? std::string() : std::string(text, length);
}

void require_text(char const* text, std::size_t length) {
  if (text == nullptr && length != 0) throw std::logic_error(kNullText);
}

std::string make_string(char const* text) {
  if (text == nullptr) throw std::logic_error(kNullText);
  return std::string(text);
}

}  // namespace api
}  // namespace qor
