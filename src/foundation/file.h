// Reading whole files into memory.

#ifndef ZENTAK_FOUNDATION_FILE_H_
#define ZENTAK_FOUNDATION_FILE_H_

#include <cstddef>
#include <string>

#include "foundation/file_version.h"

namespace qor {
namespace file {

// The bytes of the file at `path` (links followed), unchanged; when
// `version` is given, it receives the version of the very file the bytes
// were read from. Only a regular file is read: a FIFO, device, socket or
// folder is refused without waiting on it. Throws std::runtime_error
// "can not open file <path>" when the file is missing, unreadable, no
// regular file or shorter than its announced length.
std::string load(char const* path, FileVersion* version = nullptr);

// The length in bytes of the file at `path`. Throws like load().
size_t size(char const* path);

}  // namespace file
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_FILE_H_
