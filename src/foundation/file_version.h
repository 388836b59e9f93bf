// Telling one version of a file from the next, for caches of what was read
// from it.

#ifndef ZENTAK_FOUNDATION_FILE_VERSION_H_
#define ZENTAK_FOUNDATION_FILE_VERSION_H_

#include <cstdint>
#include <string>

struct stat;

namespace qor {

// What the file system says of a file: a file replaced by rename has a new
// inode, and one rewritten in place a new change time, which every write
// moves and no call sets back: copies that keep times (cp -p) write into the
// file and set its modification time back. Times are to the nanosecond
// where the file system keeps them. Two builds within one second differ in
// the inode at least.
struct FileVersion {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  // The modification time; `seconds` is -1 when there is no file.
  std::int64_t seconds = -1;
  std::int64_t nanoseconds = 0;
  std::int64_t size = 0;
  // The inode's change time.
  std::int64_t change_seconds = 0;
  std::int64_t change_nanoseconds = 0;

  bool exists() const { return seconds != -1; }
  bool operator==(FileVersion const& other) const;
  bool operator!=(FileVersion const& other) const { return !(*this == other); }
};

// The version of the file at `path` (links followed); one that does not
// exist() when there is no file-system entry there.
FileVersion file_version(std::string const& path);

// The version that the file-system status `status` (of stat or fstat)
// describes; for a file read through a descriptor, fstat's tells the version
// of what was read.
FileVersion file_version(struct stat const& status);

}  // namespace qor

#endif  // ZENTAK_FOUNDATION_FILE_VERSION_H_
