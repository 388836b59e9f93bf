#include "foundation/file.h"

#include <exception>
#include <fstream>
#include <stdexcept>

namespace qor {
namespace file {
namespace {

[[noreturn]] void throw_cannot_open(char const* path) {
  throw std::runtime_error(std::string("can not open file ") + path);
}

std::ifstream open_at_end(char const* path) {
  std::ifstream in;
  in.exceptions(std::ios::failbit | std::ios::badbit | std::ios::eofbit);
  in.open(path, std::ios::binary | std::ios::ate);
  return in;
}

}  // namespace

std::string load(char const* path) {
  try {
    std::ifstream in = open_at_end(path);
    std::streamoff const length = in.tellg();
    if (length <= 0) return std::string();
    in.seekg(0);
    std::string data(static_cast<size_t>(length), '\0');
    in.read(data.data(), length);
    return data;
  } catch (std::exception const&) {
    throw_cannot_open(path);
  }
}

size_t size(char const* path) {
  try {
    std::ifstream in = open_at_end(path);
    return static_cast<size_t>(in.tellg());
  } catch (std::exception const&) {
    throw_cannot_open(path);
  }
}

}  // namespace file
}  // namespace qor
