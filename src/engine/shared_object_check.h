// Whether a plugin file is a whole shared object that this process can map.
//
// The dynamic loader maps a library's loadable segments straight from the
// file and touches their pages as it prepares them: a segment that runs past
// the end of the file (a copy cut short by a full disk, or one still being
// written) raises SIGBUS in the loader, which ends the process. The check
// reads the ELF header and the program headers through the descriptor of
// the file that was checked, with a few small reads, and refuses such a file
// before the loader sees it.

#ifndef ZENTAK_ENGINE_SHARED_OBJECT_CHECK_H_
#define ZENTAK_ENGINE_SHARED_OBJECT_CHECK_H_

#include <string>

#include "foundation/regular_file.h"

namespace qor {

// Throws std::runtime_error with a text that begins with `file` + ": "
// unless `opened` (the file at `file`, as it was opened) starts with an ELF
// header of this process's class, byte order, ELF version and machine, of
// type ET_DYN, with the header sizes of that class, whose program headers
// lie within the file, and every loadable segment's file bytes (p_offset +
// p_filesz) lie within the file's size as `opened` was given it. A read that
// fails throws too. What the loader checks beyond this (the segments'
// alignment, the dynamic section) is left to it.
void check_shared_object(file::RegularFile const& opened, std::string const& file);

}  // namespace qor

#endif  // ZENTAK_ENGINE_SHARED_OBJECT_CHECK_H_
