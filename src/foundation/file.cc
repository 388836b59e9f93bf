/*
 * Reads whole regular files through RegularFile: open_regular opens a file for reading and turns
 * any failure into the one "can not open file" error. load sizes its buffer from the open file's
 * status and fills it, and size only opens the file and reports that status length.
 */
#include "foundation/file.h"

#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "foundation/regular_file.h"

namespace qor {
namespace file {
namespace {

[[noreturn]] void throw_cannot_open(char const* path) {
  throw std::runtime_error(std::string("can not open file ") + path);
}

RegularFile open_regular(char const* path) {
  std::error_code error;
  RegularFile file = RegularFile::open(path, RegularFile::kRead, error);
  if (!file.is_open()) throw_cannot_open(path);
  return file;
}

}  // namespace

std::string load(char const* path, FileVersion* version) {
  RegularFile const file = open_regular(path);
  std::string data(static_cast<size_t>(file.status().st_size), '\0');
  size_t done = 0;
  while (done < data.size()) {
    ssize_t const got = ::read(file.descriptor(), data.data() + done, data.size() - done);
    // A read interrupted by a signal is retried; any other failure, or end of file before the
    // announced length, throws.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw_cannot_open(path);
    done += static_cast<size_t>(got);
  }
  // Taken from the status of the open file the bytes came from, not from a second look at the
  // path.
  if (version != nullptr) *version = file_version(file.status());
  return data;
}

size_t size(char const* path) { return static_cast<size_t>(open_regular(path).status().st_size); }

}  // namespace file
}  // namespace qor
