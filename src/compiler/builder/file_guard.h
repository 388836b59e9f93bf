// Which domain file and side file a build pass writes, and how the result
// reaches the target domain file.
//
// A full build writes the target in place (OriginalFileGuard). An
// incremental build works on private copies in the temporary folder
// (TempFileGuard), so the target changes only when the pass succeeds:
//
//   TempFileGuard guard(target);
//   DomainDatabase database(&blackboard, guard.copy_to_work_on().string(), timestamp, false);
//   ...build...
//   guard.save();  // only after success; the copies go when the guard ends

#ifndef ZENTAK_COMPILER_BUILDER_FILE_GUARD_H_
#define ZENTAK_COMPILER_BUILDER_FILE_GUARD_H_

#include <filesystem>

namespace qor {
namespace compiler {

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

// The work files are fresh files in the temporary folder: "vov-" + a random
// UUID + ".dom", and that path followed by "_inc". Construction copies the
// target and its side file there, each when it exists; a missing one is
// left for the build to create. Throws std::filesystem::filesystem_error
// when a copy cannot be made (and leaves no copy behind).
class TempFileGuard : public FileGuard {
 public:
  explicit TempFileGuard(std::filesystem::path const& dom);
  // Removes both work files. One that cannot be removed stays, with a
  // warning in the compiler's log.
  ~TempFileGuard() override;

  // Replaces the target by the work file, then the target's side file by the
  // work side file. Each replacement copies into a fresh file beside the
  // target and renames it over the target, so a reader never sees a partial
  // file, and a process that has the old file open keeps reading it. Throws
  // std::filesystem::filesystem_error when a work file is missing or a copy
  // or rename fails, removing its partial copy; when the side file fails,
  // the target is already replaced.
  void save() override;
  std::filesystem::path const& copy_to_work_on() const override;
  std::filesystem::path const& copy_inc_to_work_on() const override;

 private:
  void remove_work_files() noexcept;

  std::filesystem::path const work_;
  std::filesystem::path const work_inc_;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_FILE_GUARD_H_
