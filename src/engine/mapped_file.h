// Telling which file the memory of this process is mapped from, as the
// kernel lists the process's mappings (/proc/self/maps): by device and
// inode, the way it lists every mapping, so that two mappings of one file
// are listed alike even where a file system maps another file than the one
// opened (an overlay maps the file of its layer).

#ifndef ZENTAK_ENGINE_MAPPED_FILE_H_
#define ZENTAK_ENGINE_MAPPED_FILE_H_

#include <system_error>

namespace qor {

// Whether the memory at `first` and at `second` is mapped from one file.
// False when either is not mapped from a file; false with `error` set when
// the list cannot be read.
bool mapped_from_one_file(void const* first, void const* second, std::error_code& error);

}  // namespace qor

#endif  // ZENTAK_ENGINE_MAPPED_FILE_H_
