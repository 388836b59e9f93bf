#include "compiler/builder/compile_lock.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include "foundation/logging.h"
#include "foundation/regular_file.h"

namespace qor {
namespace compiler {

namespace {

bool same_file(struct stat const& a, struct stat const& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string refusal(std::filesystem::path const& file, std::error_code const& error) {
  std::string const reason = error == std::errc::too_many_symbolic_link_levels
                                 ? "it is a symbolic link, which is not followed"
                                 : error.message();
  return "Cannot lock the domain file for compiling: " + file.string() + ": " + reason;
}

}  // namespace

CompileLock::CompileLock(std::filesystem::path const& target) {
  if (target.empty()) return;
  file_ = target;
  file_ += ".lock";
  lock();
}

CompileLock::~CompileLock() {
  if (fd_ < 0) return;
  // Removed while locked: a waiter that then locks the removed file sees
  // that the path no longer names it and locks afresh.
  if (path_names_locked_file()) file::remove_regular_file(file_.c_str());
  // Closing the only descriptor of the open file releases its lock.
  ::close(fd_);
}

void CompileLock::lock() {
  for (;;) {
    // Only a regular file is taken for the lock: a FIFO or the like at its
    // name stays, and so does this compile.
    std::error_code error;
    fd_ = file::RegularFile::open(file_.c_str(), file::RegularFile::kCreate, error).release();
    if (fd_ < 0) {
      error_ = refusal(file_, error);
      return;
    }
    int result;
    do {
      result = ::flock(fd_, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
      error_ = refusal(file_, std::error_code(errno, std::generic_category()));
      ::close(fd_);
      fd_ = -1;
      return;
    }
    if (path_names_locked_file()) return;
    ::close(fd_);
    fd_ = -1;
  }
}

bool CompileLock::path_names_locked_file() const {
  struct stat locked {};
  struct stat named {};
  return ::fstat(fd_, &locked) == 0 && ::lstat(file_.c_str(), &named) == 0 &&
         same_file(locked, named);
}

void CompileLock::reassert() {
  if (fd_ < 0 || path_names_locked_file()) return;
  wlog::log(wlog::kCompiler, wlog::kWarning, [&](std::ostream& out) {
    out << "the compile lock " << file_ << " was removed or replaced while it was held; "
        << "waiting to lock it again";
  });
  ::close(fd_);
  fd_ = -1;
  lock();
  if (fd_ < 0) throw std::runtime_error(error_);
}

}  // namespace compiler
}  // namespace qor
