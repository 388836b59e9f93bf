// The file layer under which the stores (store.h) open their SQLite files: a
// name that is not a regular file (a FIFO, socket, device or folder) is
// never opened, so it cannot hold up a call, and never deleted.

#ifndef ZENTAK_AFST_REGULAR_FILES_VFS_H_
#define ZENTAK_AFST_REGULAR_FILES_VFS_H_

#include <string>

namespace qor {
namespace afst {
namespace serialization {

// The name of an SQLite VFS, registered on the first call (thread-safe),
// that does what the default VFS does, except that it refuses to open
// (SQLITE_CANTOPEN) or delete (SQLITE_IOERR_DELETE) a name that exists and
// is no regular file: a database itself may be a link to one, its journal,
// WAL and shared-memory files may not be links at all. SQLite checks a
// rollback journal before every read by opening it, so that a FIFO at its
// name would block the reader for good. SQLite opens a name itself, so the
// name is checked before and after it does; files are deleted through
// qor::file::remove_regular_file (foundation/regular_file.h). Requires
// SQLite to be initialised.
char const* regular_files_vfs();

// Of the journal, WAL and shared-memory names of the database `path`
// ("-journal", "-wal", "-shm" after the file a link leads to, as SQLite
// names them), the first that exists and is no regular file; "" when none.
std::string special_companion_file(std::string const& path);

}  // namespace serialization
}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_REGULAR_FILES_VFS_H_
