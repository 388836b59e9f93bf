#include "compiler/builder/file_guard.h"

#include <cstddef>
#include <fstream>
#include <string>
#include <system_error>

#include "format/domain_file_keys.h"
#include "foundation/temp_files.h"

namespace qor {
namespace compiler {

namespace fs = std::filesystem;

namespace {

// After the work file's prefix (the target's name and "-") and its UUID.
constexpr char kWorkSuffix[] = ".building";
constexpr std::size_t kUuidLength = 36;

fs::path side_file_of(fs::path path) {
  path += domain_file::kSideFileSuffix;
  return path;
}

// Present while the side file of the target may be older than the target.
fs::path outdated_mark_of(fs::path const& dom) {
  fs::path mark = side_file_of(dom);
  mark += ".outdated";
  return mark;
}

std::string work_prefix(fs::path const& dom) { return dom.filename().string() + "-"; }

void copy_when_present(fs::path const& from, fs::path const& to) {
  if (fs::exists(from)) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

}  // namespace

FileGuard::FileGuard(fs::path const& dom) : dom_(dom), dom_inc_(side_file_of(dom)) {}

FileGuard::~FileGuard() = default;

fs::path const& FileGuard::dom() const { return dom_; }

OriginalFileGuard::OriginalFileGuard(fs::path const& dom) : FileGuard(dom) {}

void OriginalFileGuard::save() {}

fs::path const& OriginalFileGuard::copy_to_work_on() const { return dom(); }

fs::path const& OriginalFileGuard::copy_inc_to_work_on() const { return dom_inc(); }

TempFileGuard::TempFileGuard(fs::path const& dom, Start start)
    : FileGuard(dom),
      work_(dom.parent_path() / generate_uniq_name(work_prefix(dom), kWorkSuffix)),
      work_inc_(side_file_of(work_)) {
  if (start == kEmpty) return;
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
  fs::path const mark = outdated_mark_of(dom());
  if (!std::ofstream(mark)) {
    throw fs::filesystem_error("cannot write the side-file mark", mark,
                               std::make_error_code(std::errc::io_error));
  }
  try {
    fs::rename(work_, dom());
  } catch (...) {
    std::error_code ignored;
    fs::remove(mark, ignored);
    throw;
  }
  fs::rename(work_inc_, dom_inc());
  // A mark that stays only makes the next build a full one.
  std::error_code ignored;
  fs::remove(mark, ignored);
}

fs::path const& TempFileGuard::copy_to_work_on() const { return work_; }

fs::path const& TempFileGuard::copy_inc_to_work_on() const { return work_inc_; }

void TempFileGuard::remove_work_files() noexcept {
  remove_temp_file(work_);
  remove_temp_file(work_inc_);
}

bool side_file_outdated(fs::path const& dom) {
  std::error_code ignored;
  return fs::exists(outdated_mark_of(dom), ignored);
}

void remove_abandoned_work_files(fs::path const& dom) {
  std::string const prefix = work_prefix(dom);
  std::error_code error;
  fs::directory_iterator entries(dom.parent_path().empty() ? "." : dom.parent_path(), error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    std::string const name = entries->path().filename().string();
    // The work file, its side file and the journals the database leaves
    // beside either.
    std::size_t const suffix = prefix.size() + kUuidLength;
    if (name.size() >= suffix + sizeof kWorkSuffix - 1 &&
        name.compare(0, prefix.size(), prefix) == 0 &&
        name.compare(suffix, sizeof kWorkSuffix - 1, kWorkSuffix) == 0) {
      remove_temp_file(entries->path());
    }
  }
}

}  // namespace compiler
}  // namespace qor
