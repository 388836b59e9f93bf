#include "afst/regular_files_vfs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "foundation/regular_file.h"

namespace qor {
namespace afst {
namespace serialization {
namespace {

// True when something that is no regular file is at `name`; a link counts
// as what it leads to only when `follow`.
bool special_file(char const* name, bool follow) {
  struct stat status {};
  if ((follow ? ::stat(name, &status) : ::lstat(name, &status)) != 0) return false;
  return !S_ISREG(status.st_mode);
}

sqlite3_vfs* base(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int open_regular(sqlite3_vfs* vfs, char const* name, sqlite3_file* file, int flags, int* out) {
  // A temporary file has no name; SQLite makes it.
  bool const follow = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  if (name != nullptr && special_file(name, follow)) {
    file->pMethods = nullptr;
    return SQLITE_CANTOPEN;
  }
  int const status = base(vfs)->xOpen(base(vfs), name, file, flags, out);
  // SQLite opens the name itself: what it found there is checked again, so
  // that a FIFO swapped in just before is not read or written.
  if (status == SQLITE_OK && name != nullptr && special_file(name, follow)) {
    if (file->pMethods != nullptr) file->pMethods->xClose(file);
    file->pMethods = nullptr;
    return SQLITE_CANTOPEN;
  }
  return status;
}

int delete_regular(sqlite3_vfs* /*vfs*/, char const* name, int sync_folder) {
  std::error_code const error = qor::file::remove_regular_file(name);
  if (error == std::errc::no_such_file_or_directory) return SQLITE_IOERR_DELETE_NOENT;
  if (error) return SQLITE_IOERR_DELETE;
  if ((sync_folder & 1) == 0) return SQLITE_OK;
  // As SQLite's own: the removal made lasting, where the folder can be
  // opened.
  std::filesystem::path folder_name = std::filesystem::path(name).parent_path();
  if (folder_name.empty()) folder_name = ".";
  int const folder = ::open(folder_name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return SQLITE_OK;
  int const synced = ::fsync(folder);
  ::close(folder);
  return synced == 0 ? SQLITE_OK : SQLITE_IOERR_DIR_FSYNC;
}

// The rest is the default VFS's own.
int check_access(sqlite3_vfs* vfs, char const* name, int flags, int* out) {
  return base(vfs)->xAccess(base(vfs), name, flags, out);
}
int full_pathname(sqlite3_vfs* vfs, char const* name, int size, char* out) {
  return base(vfs)->xFullPathname(base(vfs), name, size, out);
}
void* dl_open(sqlite3_vfs* vfs, char const* name) { return base(vfs)->xDlOpen(base(vfs), name); }
void dl_error(sqlite3_vfs* vfs, int size, char* out) { base(vfs)->xDlError(base(vfs), size, out); }
void (*dl_sym(sqlite3_vfs* vfs, void* library, char const* symbol))(void) {
  return base(vfs)->xDlSym(base(vfs), library, symbol);
}
void dl_close(sqlite3_vfs* vfs, void* library) { base(vfs)->xDlClose(base(vfs), library); }
int randomness(sqlite3_vfs* vfs, int size, char* out) {
  return base(vfs)->xRandomness(base(vfs), size, out);
}
int sleep_for(sqlite3_vfs* vfs, int microseconds) {
  return base(vfs)->xSleep(base(vfs), microseconds);
}
int current_time(sqlite3_vfs* vfs, double* out) { return base(vfs)->xCurrentTime(base(vfs), out); }
int last_error(sqlite3_vfs* vfs, int size, char* out) {
  return base(vfs)->xGetLastError(base(vfs), size, out);
}
int current_time_int64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return base(vfs)->xCurrentTimeInt64(base(vfs), out);
}

char const* register_vfs() {
  static char const kName[] = "zentak-regular-files";
  sqlite3_vfs* const system = sqlite3_vfs_find(nullptr);
  if (system == nullptr) return nullptr;
  static sqlite3_vfs vfs{};
  // Version 2 at most: the system-call overrides of version 3 stay the
  // default VFS's business.
  vfs.iVersion = system->iVersion < 2 ? system->iVersion : 2;
  vfs.szOsFile = system->szOsFile;
  vfs.mxPathname = system->mxPathname;
  vfs.zName = kName;
  vfs.pAppData = system;
  vfs.xOpen = open_regular;
  vfs.xDelete = delete_regular;
  vfs.xAccess = check_access;
  vfs.xFullPathname = full_pathname;
  vfs.xDlOpen = dl_open;
  vfs.xDlError = dl_error;
  vfs.xDlSym = dl_sym;
  vfs.xDlClose = dl_close;
  vfs.xRandomness = randomness;
  vfs.xSleep = sleep_for;
  vfs.xCurrentTime = current_time;
  vfs.xGetLastError = last_error;
  if (vfs.iVersion >= 2) vfs.xCurrentTimeInt64 = current_time_int64;
  if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK) return nullptr;
  return kName;
}

}  // namespace

char const* regular_files_vfs() {
  static char const* const name = register_vfs();
  return name;
}

std::string special_companion_file(std::string const& path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) resolved = path;
  for (char const* suffix : {"-journal", "-wal", "-shm"}) {
    std::string const name = resolved.string() + suffix;
    if (special_file(name.c_str(), false)) return name;
  }
  return "";
}

}  // namespace serialization
}  // namespace afst
}  // namespace qor
