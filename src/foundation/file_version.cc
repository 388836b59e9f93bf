/*
 * Builds FileVersion values from stat data and compares them field by field, so a cache can keep
 * the version it read and ask file_version(path) again later.
 */
#include "foundation/file_version.h"

#include <sys/stat.h>

#include <tuple>

namespace qor {

bool FileVersion::operator==(FileVersion const& other) const {
  // All seven fields must match, so two versions of absent files, both left at their defaults,
  // compare equal.
  return std::tie(device, inode, seconds, nanoseconds, size, change_seconds, change_nanoseconds) ==
         std::tie(other.device, other.inode, other.seconds, other.nanoseconds, other.size,
                  other.change_seconds, other.change_nanoseconds);
}

FileVersion file_version(std::string const& path) {
  struct stat status;
  // Any stat failure, not only a missing entry, gives the default version, whose exists() is
  // false.
  if (::stat(path.c_str(), &status) != 0) return FileVersion();
  return file_version(status);
}

FileVersion file_version(struct stat const& status) {
  FileVersion version;
  version.device = static_cast<std::uint64_t>(status.st_dev);
  version.inode = static_cast<std::uint64_t>(status.st_ino);
  version.seconds = static_cast<std::int64_t>(status.st_mtim.tv_sec);
  version.nanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_nsec);
  version.size = static_cast<std::int64_t>(status.st_size);
  version.change_seconds = static_cast<std::int64_t>(status.st_ctim.tv_sec);
  version.change_nanoseconds = static_cast<std::int64_t>(status.st_ctim.tv_nsec);
  return version;
}

}  // namespace qor
