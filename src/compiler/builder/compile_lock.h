// Serialises the compiles of one target domain file, across processes and
// across the threads of one process: an advisory lock (flock) on the lock
// file beside the target, the target's path followed by ".lock", held from
// before the driver first looks at the target until the compile call ends.
//
//   CompileLock const lock(target);  // waits while another compile holds it
//   ...decide full or incremental, build, save...
//
// Every holder opens the lock file itself, so two threads of one process
// exclude each other as two processes do. The lock file stays behind: a
// compile that removed it could let a waiting compile lock a file that a
// third compile no longer sees. A killed holder's lock ends with its process.

#ifndef ZENTAK_COMPILER_BUILDER_COMPILE_LOCK_H_
#define ZENTAK_COMPILER_BUILDER_COMPILE_LOCK_H_

#include <filesystem>

namespace qor {
namespace compiler {

class CompileLock {
 public:
  // Blocks until the lock on the lock file of `target` is held. An empty
  // target, or a lock file that cannot be opened or locked (a missing or
  // read-only folder, where the build cannot write either), takes no lock:
  // the compile goes on after a debug line in the compiler's log and fails
  // where it writes, with the message it always had.
  explicit CompileLock(std::filesystem::path const& target);
  // Releases the lock.
  ~CompileLock();

  CompileLock(CompileLock const&) = delete;
  CompileLock& operator=(CompileLock const&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_COMPILE_LOCK_H_
