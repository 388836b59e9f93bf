// Opening, creating, copying and removing files by name, so that a name
// taken by anything but a regular file (a FIFO, socket, device or folder,
// or a symbolic link where none is followed) never holds up a call, is never
// written through and never removed: the name is opened once, without
// waiting (a FIFO would wait for its other end), and what was opened is
// what is checked, on its descriptor, so that a name swapped in between
// cannot slip through. Such a name is refused (a link with ELOOP, a folder
// opened for writing with EISDIR, anything else with not_regular_file())
// and left as it is.
//
// A file that takes the place of another is made under a new name
// (kCreateNew) and renamed over it: a rename replaces the name, whatever it
// holds (a folder, which it refuses, excepted), and neither opens nor
// follows it.
//
//   std::error_code error;
//   RegularFile mark = RegularFile::open(path, RegularFile::kCreate, error);
//   if (!mark.is_open()) ...report `error`, leave the name alone...

#ifndef ZENTAK_FOUNDATION_REGULAR_FILE_H_
#define ZENTAK_FOUNDATION_REGULAR_FILE_H_

#include <sys/stat.h>

#include <string_view>
#include <system_error>

namespace qor {
namespace file {

// The error of a name that holds something other than a regular file:
// "not a regular file".
std::error_code not_regular_file();

// An open descriptor of a regular file, closed with the object.
class RegularFile {
 public:
  enum Access {
    // An existing file, read only; a link is followed, as readers do.
    kRead,
    // kRead, but a link is not followed (ELOOP).
    kReadNoFollow,
    // An existing file, read and written; a link is not followed (ELOOP).
    kWrite,
    // kWrite, the file made (empty) when nothing is at the name.
    kCreate,
    // A new file, read and written: anything at the name, a link to
    // nothing included, fails (EEXIST).
    kCreateNew,
  };

  // Opens `path` as `access` says. On failure the result is not is_open()
  // and `error` says why: not_regular_file() for a FIFO, socket or device,
  // and for a folder opened for reading, else the system's error (ENOENT
  // when nothing is at the name, EISDIR for a folder opened for writing).
  // A file made here has the permissions 0666 less the process's umask.
  static RegularFile open(char const* path, Access access, std::error_code& error);

  RegularFile() = default;
  ~RegularFile();
  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(RegularFile const&) = delete;
  RegularFile& operator=(RegularFile const&) = delete;

  bool is_open() const { return descriptor_ >= 0; }
  int descriptor() const { return descriptor_; }
  // The status of the open file, as fstat gave it when it was opened.
  struct stat const& status() const { return status_; }
  // Hands the descriptor over to the caller, who closes it.
  int release();

  // Writes all of `bytes` at the file's offset.
  std::error_code write(std::string_view bytes);
  // Closes the file; the error of a close that fails (a write the file
  // system could not keep).
  std::error_code close();

 private:
  RegularFile(int descriptor, struct stat const& status);

  int descriptor_ = -1;
  struct stat status_ {};
};

// Copies the bytes of `from` into the empty file `to`, which gets the
// permissions of `from`.
std::error_code copy(RegularFile const& from, RegularFile& to);

// Writes `bytes` into a new file (kCreateNew) at `path`. A file begun and
// not completed is removed again.
std::error_code write_new(char const* path, std::string_view bytes);

// Removes the regular file at `path`: ENOENT when nothing is there,
// not_regular_file() for anything else, which stays. The name is looked at
// (without opening or following it) and then unlinked; what someone who
// may write the folder puts at the name in between is removed instead.
// That is no more than they may do themselves, and unlink neither opens
// nor follows the name, so the gap can neither reach a file elsewhere nor
// hold up the call.
std::error_code remove_regular_file(char const* path);

}  // namespace file
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_REGULAR_FILE_H_
