// Serialises the compiles of one target domain file, across processes and
// across the threads of one process: an advisory lock (flock) on the lock
// file beside the target, the target's path followed by ".lock", held from
// before the driver first looks at the target until the compile call ends.
//
//   CompileLock lock(target);  // waits while another compile holds it
//   if (!lock.error().empty()) ...refuse the compile...
//   ...decide full or incremental, build...
//   lock.reassert();           // before the result replaces the target
//
// A lock is held only on the file that the path names: after locking, the
// holder checks that the path still names the file it locked (a compile that
// ended may have removed it, a tidy-up may have replaced it) and otherwise
// locks again. The holder removes the lock file when it ends, so a compile
// leaves no lock file behind, and a waiter that locked the removed file
// finds it gone and locks the new one. If the lock file is removed while it
// is held, a second compile can take a lock of its own; the holder finds
// that out in reassert() and waits for the second compile before it saves,
// so results still replace the target one at a time (and work files are
// safe from the second compile's clean-up through their own locks,
// file_guard.h). A killed holder's lock ends with its process.

#ifndef ZENTAK_COMPILER_BUILDER_COMPILE_LOCK_H_
#define ZENTAK_COMPILER_BUILDER_COMPILE_LOCK_H_

#include <filesystem>
#include <string>

namespace qor {
namespace compiler {

class CompileLock {
 public:
  // Blocks until the lock of `target` is held. An empty target takes no
  // lock. A lock file that cannot be opened or locked (a missing or
  // read-only folder, anything but a regular file in its place: a symbolic
  // link, which is never followed, a FIFO, socket, device or folder, which
  // is never waited on and stays) takes no lock either, and error() says
  // why.
  explicit CompileLock(std::filesystem::path const& target);
  // Removes the lock file, when the path still names it (a regular file),
  // and releases it.
  ~CompileLock();

  CompileLock(CompileLock const&) = delete;
  CompileLock& operator=(CompileLock const&) = delete;

  // Empty while the lock is held or none was asked for; else the message
  // of the failure, naming the lock file.
  std::string const& error() const { return error_; }

  // When the lock file was removed or replaced since it was locked, logs a
  // warning and locks the file the path names now (waiting for its holder).
  // Throws std::runtime_error with error() when that fails.
  void reassert();

 private:
  void lock();
  bool path_names_locked_file() const;

  std::filesystem::path file_;
  int fd_ = -1;
  std::string error_;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_COMPILE_LOCK_H_
