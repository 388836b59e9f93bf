#include "foundation/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace qor {
namespace file {
namespace {

class NotRegularCategory : public std::error_category {
 public:
  char const* name() const noexcept override { return "regular file"; }
  std::string message(int /*value*/) const override { return "not a regular file"; }
};

std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

int open_flags(RegularFile::Access access) {
  // No controlling terminal taken from a terminal at the name, no
  // descriptor left to a program this process starts.
  int const always = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  switch (access) {
    case RegularFile::kRead:
      return always | O_RDONLY;
    case RegularFile::kReadNoFollow:
      return always | O_RDONLY | O_NOFOLLOW;
    case RegularFile::kWrite:
      return always | O_RDWR | O_NOFOLLOW;
    case RegularFile::kCreate:
      return always | O_RDWR | O_NOFOLLOW | O_CREAT;
    case RegularFile::kCreateNew:
      return always | O_RDWR | O_NOFOLLOW | O_CREAT | O_EXCL;
  }
  return always | O_RDONLY;
}

// Copies with the kernel (without passing the bytes through this process
// where the file system allows); false, with nothing copied, where the
// file systems do not support it.
bool copy_in_kernel(int from, int to, off_t size, std::error_code& error) {
  off_t done = 0;
  while (done < size) {
    ssize_t const copied =
        ::copy_file_range(from, nullptr, to, nullptr, static_cast<size_t>(size - done), 0);
    if (copied < 0 && errno == EINTR) continue;
    if (copied < 0 && done == 0 &&
        (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
      return false;
    }
    if (copied < 0) {
      error = last_error();
      return true;
    }
    // Some file systems copy nothing here and say so by reading as empty:
    // then the bytes go through this process. A file cut while it is
    // copied ends the copy, which its reader refuses.
    if (copied == 0) return done != 0;
    done += copied;
  }
  return true;
}

void copy_through_buffer(int from, int to, std::error_code& error) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ssize_t const got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = last_error();
      return;
    }
    if (got == 0) return;
    size_t put = 0;
    while (put < static_cast<size_t>(got)) {
      ssize_t const written = ::write(to, buffer.data() + put, static_cast<size_t>(got) - put);
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) {
        error = last_error();
        return;
      }
      put += static_cast<size_t>(written);
    }
  }
}

}  // namespace

std::error_code not_regular_file() {
  static NotRegularCategory const category;
  return std::error_code(1, category);
}

RegularFile RegularFile::open(char const* path, Access access, std::error_code& error) {
  error.clear();
  int const descriptor = ::open(path, open_flags(access), 0666);
  if (descriptor < 0) {
    // A socket fails here rather than at the check below, with an error
    // ("No such device or address") that would not say what is there.
    error = errno == ENXIO ? not_regular_file() : last_error();
    return RegularFile();
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    error = last_error();
    ::close(descriptor);
    return RegularFile();
  }
  if (!S_ISREG(status.st_mode)) {
    error = not_regular_file();
    ::close(descriptor);
    return RegularFile();
  }
  return RegularFile(descriptor, status);
}

RegularFile::RegularFile(int descriptor, struct stat const& status)
    : descriptor_(descriptor), status_(status) {}

RegularFile::~RegularFile() { close(); }

RegularFile::RegularFile(RegularFile&& other) noexcept
    : descriptor_(other.release()), status_(other.status_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    close();
    status_ = other.status_;
    descriptor_ = other.release();
  }
  return *this;
}

int RegularFile::release() {
  int const descriptor = descriptor_;
  descriptor_ = -1;
  return descriptor;
}

std::error_code RegularFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t const written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return last_error();
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return {};
}

std::error_code RegularFile::close() {
  if (descriptor_ < 0) return {};
  // The descriptor is gone whatever close says, EINTR included.
  bool const failed = ::close(release()) != 0 && errno != EINTR;
  return failed ? last_error() : std::error_code();
}

std::error_code copy(RegularFile const& from, RegularFile& to) {
  std::error_code error;
  if (!copy_in_kernel(from.descriptor(), to.descriptor(), from.status().st_size, error)) {
    copy_through_buffer(from.descriptor(), to.descriptor(), error);
  }
  if (!error && ::fchmod(to.descriptor(), from.status().st_mode & 07777) != 0) {
    error = last_error();
  }
  return error;
}

std::error_code write_new(char const* path, std::string_view bytes) {
  std::error_code error;
  RegularFile file = RegularFile::open(path, RegularFile::kCreateNew, error);
  if (!file.is_open()) return error;
  error = file.write(bytes);
  if (!error) error = file.close();
  if (error) {
    file.close();
    remove_regular_file(path);
  }
  return error;
}

std::error_code remove_regular_file(char const* path) {
  struct stat status {};
  if (::lstat(path, &status) != 0) return last_error();
  if (!S_ISREG(status.st_mode)) return not_regular_file();
  if (::unlink(path) != 0) return last_error();
  return {};
}

}  // namespace file
}  // namespace qor
