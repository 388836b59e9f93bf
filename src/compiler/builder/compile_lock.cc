#include "compiler/builder/compile_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "foundation/logging.h"

namespace qor {
namespace compiler {

namespace {

void log_unlocked(std::filesystem::path const& file, int error) {
  wlog::log(wlog::kCompiler, wlog::kDebug, [&](std::ostream& out) {
    out << "compiling without a lock, " << file << ": " << std::strerror(error);
  });
}

}  // namespace

CompileLock::CompileLock(std::filesystem::path const& target) {
  if (target.empty()) return;
  std::filesystem::path file = target;
  file += ".lock";
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    log_unlocked(file, errno);
    return;
  }
  int result;
  do {
    result = ::flock(fd_, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return;
  log_unlocked(file, errno);
  ::close(fd_);
  fd_ = -1;
}

CompileLock::~CompileLock() {
  // Closing the only descriptor of the open file releases its lock.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace compiler
}  // namespace qor
