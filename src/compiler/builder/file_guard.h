// Which domain file and side file a build pass writes, and how the result
// reaches the target domain file.
//
// Builds work on private files beside the target (TempFileGuard), so the
// target changes only when the pass succeeds, and then in one rename: a
// compile killed or failed at any point leaves the previous domain as it
// was. A full build starts its work files empty, an incremental build from
// copies of the target files:
//
//   TempFileGuard guard(target, TempFileGuard::kCopyOfTarget);
//   DomainDatabase database(&blackboard, guard.copy_to_work_on().string(), timestamp, false);
//   ...build...
//   guard.save();  // only after success; the work files go when the guard ends
//
// The in-place guard (OriginalFileGuard) lets a pass write the target
// itself; a pass killed meanwhile leaves a partial target, so the compile
// driver does not use it.

#ifndef ZENTAK_COMPILER_BUILDER_FILE_GUARD_H_
#define ZENTAK_COMPILER_BUILDER_FILE_GUARD_H_

#include <cstddef>
#include <filesystem>

#include "foundation/regular_file.h"

namespace qor {
namespace compiler {

class CompileLock;

class FileGuard {
 public:
  virtual ~FileGuard();
  FileGuard(FileGuard const&) = delete;
  FileGuard& operator=(FileGuard const&) = delete;

  // Puts the work files in place of the target files.
  virtual void save() = 0;
  // The target domain file.
  virtual std::filesystem::path const& dom() const;
  // The domain file the build pass writes, and its side file.
  virtual std::filesystem::path const& copy_to_work_on() const = 0;
  virtual std::filesystem::path const& copy_inc_to_work_on() const = 0;

  // Rethrows the exception being handled; call it only while one is. The
  // caller of a compile named the target files, never the work files: a
  // runtime error whose message names a work file (as the store's errors
  // name the file they read) is thrown again, of the same type, with the
  // target file named in its place. The types kept are std::runtime_error,
  // qor::Exception, qor::FatalException and the store's
  // FileFormatException; an exception of any other type, one derived from
  // these included, is rethrown as it is.
  [[noreturn]] void rethrow_naming_targets() const;

 protected:
  explicit FileGuard(std::filesystem::path const& dom);

  // The target's side file: the target's path followed by "_inc".
  std::filesystem::path const& dom_inc() const { return dom_inc_; }

 private:
  std::filesystem::path const dom_;
  std::filesystem::path const dom_inc_;
};

// The work files are the target files themselves. Touches no file.
class OriginalFileGuard : public FileGuard {
 public:
  explicit OriginalFileGuard(std::filesystem::path const& dom);

  // Does nothing: the build wrote the target.
  void save() override;
  std::filesystem::path const& copy_to_work_on() const override;
  std::filesystem::path const& copy_inc_to_work_on() const override;
};

// The work files are fresh files in the target's folder, so that saving is
// a rename: the target's file name (its first kWorkNameBytes bytes, cut at a
// character boundary) + "-" + a random UUID + ".building", and that path
// followed by "_inc". Whatever the target's name, the names of the work
// files and of their database journals stay within 255 bytes.
//
// The work file exists from construction to the end of the guard (empty
// until the build writes it) and carries a lock of its own (flock) while
// the guard lives, which tells remove_abandoned_work_files that its owner
// is alive. With kCopyOfTarget construction copies the target and its side
// file there, each when it exists (links followed, as readers do); a
// missing side file is left for the build to create. Throws
// std::filesystem::filesystem_error, which names the target file or its
// side file, when the work file cannot be made or a copy fails, a target or
// side file that is no regular file included (a FIFO is never waited on),
// and leaves no work file behind. Every file is
// opened and removed through foundation/regular_file.h.
//
// The database the build opens on the work files must be closed before the
// guard ends: closing the lock's descriptor would release the database's
// own locks on the file.
class TempFileGuard : public FileGuard {
 public:
  enum Start { kEmpty, kCopyOfTarget };

  // The longest part of the target's name that the work files keep.
  static constexpr std::size_t kWorkNameBytes = 197;

  // `lock`, when given, is the target's compile lock, checked again before
  // the work files replace the target.
  TempFileGuard(std::filesystem::path const& dom, Start start, CompileLock* lock = nullptr);
  // Removes the work files and their journals, then lets the work file's
  // lock go. A file that cannot be removed stays, with a warning in the
  // compiler's log.
  ~TempFileGuard() override;

  // Renames the work file over the target, then the work side file over the
  // target's side file, so a reader never sees a partial file, and a process
  // that has the old file open keeps reading it. Between the two renames the
  // target's side file belongs to the earlier build: the side-file mark
  // (side_file_outdated) says so until the second rename is done. Throws
  // std::filesystem::filesystem_error, naming the target file or its side
  // file, when the work file holds nothing or a work file is missing or a
  // rename fails ("cannot rename"), or the mark cannot be made (a
  // link at its name is not followed, anything else that is no regular file
  // there stays), and what CompileLock::reassert throws; when the side file
  // fails, the target is already replaced and the mark stays.
  void save() override;
  std::filesystem::path const& copy_to_work_on() const override;
  std::filesystem::path const& copy_inc_to_work_on() const override;

 private:
  void claim_work_file();
  void remove_work_files() noexcept;
  void release_work_file() noexcept;

  CompileLock* const lock_;
  std::filesystem::path work_;
  std::filesystem::path work_inc_;
  file::RegularFile owner_;  // the work file, whose lock it holds
};

// The longest target file name a compile accepts: the side-file mark,
// "<target>_inc.outdated", must still be a file name (255 bytes). The work
// files have names of bounded length (TempFileGuard), the lock file and the
// side file are shorter than the mark.
inline constexpr std::size_t kMaxTargetNameBytes = 242;

// Whether the side file of `dom` may belong to an earlier build than `dom`:
// a save was interrupted between its two renames, or anything at all is at
// the mark's name. Only a full build, whose save removes the mark, may then
// write the target.
bool side_file_outdated(std::filesystem::path const& dom);

// Removes the work files of `dom` (and their database journals) that guards
// of compiles killed before their end left in the target's folder: those
// whose work file is gone or can be locked. Only names a guard makes count:
// the work file's name with a UUID as generate_uniq_name() writes it, that
// name followed by "_inc", and either followed by SQLite's "-journal", "-wal"
// or "-shm", and only regular files of those names: a FIFO, socket, device,
// folder or link stays and is never opened, and so is a work file's group
// whose work file name is one. Any other file stays. The work files of a
// live guard stay, also when its compile lost the compile lock
// (compile_lock.h). A file that cannot be removed stays, with a warning in
// the compiler's log.
void remove_abandoned_work_files(std::filesystem::path const& dom);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_FILE_GUARD_H_
