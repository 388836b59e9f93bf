#include "compiler/builder/file_guard.h"

#include <system_error>

#include "compiler/builder/domain_file_keys.h"
#include "compiler/builder/temp_files.h"

namespace qor {
namespace compiler {

namespace fs = std::filesystem;

namespace {

fs::path side_file_of(fs::path path) {
  path += domain_file::kSideFileSuffix;
  return path;
}

void copy_when_present(fs::path const& from, fs::path const& to) {
  if (fs::exists(from)) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// Replaces `to` by a copy of `from` in one step: a full copy is made beside
// `to` (a rename does not cross file systems) and renamed over it.
void replace_by_copy(fs::path const& from, fs::path const& to) {
  fs::path const staged =
      to.parent_path() / generate_uniq_name(to.filename().string() + "-", ".saving");
  try {
    fs::copy_file(from, staged, fs::copy_options::overwrite_existing);
    fs::rename(staged, to);
  } catch (...) {
    std::error_code ignored;
    fs::remove(staged, ignored);
    throw;
  }
}

}  // namespace

FileGuard::FileGuard(fs::path const& dom) : dom_(dom), dom_inc_(side_file_of(dom)) {}

FileGuard::~FileGuard() = default;

fs::path const& FileGuard::dom() const { return dom_; }

OriginalFileGuard::OriginalFileGuard(fs::path const& dom) : FileGuard(dom) {}

void OriginalFileGuard::save() {}

fs::path const& OriginalFileGuard::copy_to_work_on() const { return dom(); }

fs::path const& OriginalFileGuard::copy_inc_to_work_on() const { return dom_inc(); }

TempFileGuard::TempFileGuard(fs::path const& dom)
    : FileGuard(dom),
      work_(fs::temp_directory_path() / generate_uniq_name("vov-", ".dom")),
      work_inc_(side_file_of(work_)) {
  try {
    copy_when_present(this->dom(), work_);
    copy_when_present(dom_inc(), work_inc_);
  } catch (...) {
    remove_work_files();
    throw;
  }
}

TempFileGuard::~TempFileGuard() { remove_work_files(); }

void TempFileGuard::save() {
  replace_by_copy(work_, dom());
  replace_by_copy(work_inc_, dom_inc());
}

fs::path const& TempFileGuard::copy_to_work_on() const { return work_; }

fs::path const& TempFileGuard::copy_inc_to_work_on() const { return work_inc_; }

void TempFileGuard::remove_work_files() noexcept {
  remove_temp_file(work_);
  remove_temp_file(work_inc_);
}

}  // namespace compiler
}  // namespace qor
