#include "foundation/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace qor {
namespace file {
namespace {

[[noreturn]] void throw_cannot_open(char const* path) {
  throw std::runtime_error(std::string("can not open file ") + path);
}

// A descriptor of the regular file at `path`, whose status `*status` is
// taken from the descriptor itself: the name is opened once, without
// blocking (a FIFO would wait for a writer), and what was opened is what is
// checked, so a name swapped in between cannot slip through.
class RegularFile {
 public:
  explicit RegularFile(char const* path)
      : descriptor_(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    if (descriptor_ < 0 || ::fstat(descriptor_, &status_) != 0 || !S_ISREG(status_.st_mode)) {
      close();
      throw_cannot_open(path);
    }
  }
  ~RegularFile() { close(); }
  RegularFile(RegularFile const&) = delete;
  RegularFile& operator=(RegularFile const&) = delete;

  int descriptor() const { return descriptor_; }
  struct stat const& status() const { return status_; }

 private:
  void close() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
  }

  int descriptor_;
  struct stat status_ {};
};

}  // namespace

std::string load(char const* path, FileVersion* version) {
  RegularFile const file(path);
  std::string data(static_cast<size_t>(file.status().st_size), '\0');
  size_t done = 0;
  while (done < data.size()) {
    ssize_t const got = ::read(file.descriptor(), data.data() + done, data.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw_cannot_open(path);
    done += static_cast<size_t>(got);
  }
  if (version != nullptr) *version = file_version(file.status());
  return data;
}

size_t size(char const* path) {
  return static_cast<size_t>(RegularFile(path).status().st_size);
}

}  // namespace file
}  // namespace qor
