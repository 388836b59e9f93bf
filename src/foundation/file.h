// Reading whole files into memory.

#ifndef ZENTAK_FOUNDATION_FILE_H_
#define ZENTAK_FOUNDATION_FILE_H_

#include <cstddef>
#include <string>

namespace qor {
namespace file {

// The bytes of the file at `path`, unchanged. Throws std::runtime_error
// "can not open file <path>" when the file is missing, unreadable or shorter
// than its announced length.
std::string load(char const* path);

// The length in bytes of the file at `path`. Throws like load().
size_t size(char const* path);

}  // namespace file
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_FILE_H_
