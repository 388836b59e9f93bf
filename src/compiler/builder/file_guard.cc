#include "compiler/builder/file_guard.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <typeinfo>
#include <vector>

#include "afst/store.h"
#include "compiler/builder/compile_lock.h"
#include "format/domain_file_keys.h"
#include "foundation/exception.h"
#include "foundation/regular_file.h"
#include "foundation/temp_files.h"

namespace qor {
namespace compiler {

namespace fs = std::filesystem;

namespace {

// After the work file's prefix (part of the target's name and "-") and its
// UUID.
constexpr std::string_view kWorkSuffix = ".building";
// What SQLite keeps beside a database file: its rollback journal, or, in WAL
// mode, its log and the log's index. A work file is in WAL mode when it is
// the copy of a target that another program switched to it.
constexpr std::string_view kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

constexpr std::size_t longest_journal_suffix() {
  std::size_t longest = 0;
  for (std::string_view const suffix : kJournalSuffixes) longest = std::max(longest, suffix.size());
  return longest;
}

static_assert(TempFileGuard::kWorkNameBytes + 1 + kUniqNameUuidLength + kWorkSuffix.size() +
                      sizeof domain_file::kSideFileSuffix - 1 + longest_journal_suffix() <=
                  255,
              "the journal of a work side file must have a file name of at "
              "most 255 bytes");

fs::path with_suffix(fs::path path, std::string_view suffix) {
  path += suffix;
  return path;
}

fs::path side_file_of(fs::path const& path) {
  return with_suffix(path, domain_file::kSideFileSuffix);
}

// Present while the side file of the target may be older than the target.
fs::path outdated_mark_of(fs::path const& dom) {
  return with_suffix(side_file_of(dom), domain_file::kSideFileMarkSuffix);
}

// The target's name, cut to kWorkNameBytes before a character that does not
// continue a longer one, and "-".
std::string work_prefix(fs::path const& dom) {
  std::string name = dom.filename().string();
  if (name.size() > TempFileGuard::kWorkNameBytes) {
    std::size_t cut = TempFileGuard::kWorkNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return name + "-";
}

// Names the target file `from` only: the caller named no work file.
[[noreturn]] void throw_copy_failure(fs::path const& from, std::error_code const& error) {
  throw fs::filesystem_error("cannot copy the domain file", from, error);
}

// The target file `from` opened for copying; not open when nothing is at
// its name. Only a regular file is copied: opening anything else (a FIFO
// would wait for a writer) fails the copy.
file::RegularFile open_to_copy(fs::path const& from) {
  std::error_code error;
  file::RegularFile opened = file::RegularFile::open(from.c_str(), file::RegularFile::kRead, error);
  if (error && error != std::errc::no_such_file_or_directory) throw_copy_failure(from, error);
  return opened;
}

void copy_into(file::RegularFile const& from, file::RegularFile& to, fs::path const& from_path) {
  std::error_code const error = file::copy(from, to);
  if (error) throw_copy_failure(from_path, error);
}

// Renames the work file `from` over the target file `to`; a failure names
// the target only.
void rename_over(fs::path const& from, fs::path const& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (error) throw fs::filesystem_error("cannot rename", to, error);
}

// Replaces every `from` in `text` by `to`; whether there was one.
bool replace_all(std::string& text, std::string const& from, std::string const& to) {
  bool replaced = false;
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
    replaced = true;
  }
  return replaced;
}

bool same_file(int fd, fs::path const& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The files a guard makes for the work file `work`, the work file last.
std::vector<fs::path> files_of(fs::path const& work) {
  std::vector<fs::path> files;
  for (fs::path const& database : {side_file_of(work), work}) {
    for (std::string_view const journal : kJournalSuffixes) {
      files.push_back(with_suffix(database, journal));
    }
    files.push_back(database);
  }
  return files;
}

// The work file in `folder` that the file `name` belongs to, when `name` is
// the name of one of the files_of() a work file whose name begins with
// `prefix`; empty otherwise.
fs::path work_file_of(fs::path const& folder, std::string const& name, std::string const& prefix) {
  std::size_t const stem = prefix.size() + kUniqNameUuidLength + kWorkSuffix.size();
  if (name.size() < stem || name.compare(0, prefix.size(), prefix) != 0 ||
      !is_uniq_name_uuid(std::string_view(name).substr(prefix.size(), kUniqNameUuidLength)) ||
      name.compare(stem - kWorkSuffix.size(), kWorkSuffix.size(), kWorkSuffix) != 0) {
    return {};
  }
  fs::path const work = folder / name.substr(0, stem);
  for (fs::path const& file : files_of(work)) {
    if (file.filename() == name) return work;
  }
  return {};
}

// A descriptor holding the lock of the work file `work`, when its owner is
// gone (the file is missing, or no guard holds its lock); -1 with `*gone`
// false while a guard holds it, or when the name is no regular file and so
// no guard's: a FIFO, device, socket, folder or link is never opened
// through (opening a FIFO would wait for a writer while this compile holds
// the target's lock), nor removed.
int lock_of_abandoned(fs::path const& work, bool* gone) {
  std::error_code error;
  file::RegularFile opened =
      file::RegularFile::open(work.c_str(), file::RegularFile::kReadNoFollow, error);
  if (!opened.is_open()) {
    *gone = error == std::errc::no_such_file_or_directory;
    return -1;
  }
  *gone = ::flock(opened.descriptor(), LOCK_EX | LOCK_NB) == 0;
  return *gone ? opened.release() : -1;
}

}  // namespace

FileGuard::FileGuard(fs::path const& dom) : dom_(dom), dom_inc_(side_file_of(dom)) {}

FileGuard::~FileGuard() = default;

fs::path const& FileGuard::dom() const { return dom_; }

void FileGuard::rethrow_naming_targets() const {
  // The work side file's name begins with the work file's, as the target's
  // side file's with the target's.
  std::string const work = copy_to_work_on().filename().string();
  std::string const target = dom().filename().string();
  try {
    throw;
  } catch (std::runtime_error const& error) {
    std::string message = error.what();
    if (work == target || !replace_all(message, work, target)) throw;
    std::type_info const& type = typeid(error);
    if (type == typeid(FatalException)) throw FatalException(message);
    if (type == typeid(Exception)) throw Exception(message);
    if (type == typeid(afst::serialization::FileFormatException)) {
      throw afst::serialization::FileFormatException(message);
    }
    if (type == typeid(std::runtime_error)) throw std::runtime_error(message);
    throw;
  }
}

OriginalFileGuard::OriginalFileGuard(fs::path const& dom) : FileGuard(dom) {}

void OriginalFileGuard::save() {}

fs::path const& OriginalFileGuard::copy_to_work_on() const { return dom(); }

fs::path const& OriginalFileGuard::copy_inc_to_work_on() const { return dom_inc(); }

TempFileGuard::TempFileGuard(fs::path const& dom, Start start, CompileLock* lock)
    : FileGuard(dom), lock_(lock) {
  claim_work_file();
  if (start == kEmpty) return;
  try {
    // Into the existing work file, which keeps the work file's lock.
    file::RegularFile const target = open_to_copy(this->dom());
    if (target.is_open()) copy_into(target, owner_, this->dom());
    file::RegularFile const side = open_to_copy(dom_inc());
    if (side.is_open()) {
      std::error_code error;
      file::RegularFile copy =
          file::RegularFile::open(work_inc_.c_str(), file::RegularFile::kCreateNew, error);
      if (!copy.is_open()) throw_copy_failure(dom_inc(), error);
      copy_into(side, copy, dom_inc());
    }
  } catch (...) {
    remove_work_files();
    throw;
  }
}

void TempFileGuard::claim_work_file() {
  for (;;) {
    work_ = dom().parent_path() / generate_uniq_name(work_prefix(dom()), std::string(kWorkSuffix));
    work_inc_ = side_file_of(work_);
    std::error_code error;
    owner_ = file::RegularFile::open(work_.c_str(), file::RegularFile::kCreateNew, error);
    if (!owner_.is_open()) throw fs::filesystem_error("cannot create the work file", dom(), error);
    int const locked = ::flock(owner_.descriptor(), LOCK_EX | LOCK_NB);
    if (locked != 0 && errno != EWOULDBLOCK) {
      error.assign(errno, std::generic_category());
      remove_work_files();
      throw fs::filesystem_error("cannot lock the work file", dom(), error);
    }
    // A clean-up that found the file before it was locked holds its lock or
    // has removed it: then another name.
    if (locked == 0 && same_file(owner_.descriptor(), work_)) return;
    owner_.close();
  }
}

TempFileGuard::~TempFileGuard() { remove_work_files(); }

void TempFileGuard::save() {
  if (lock_ != nullptr) lock_->reassert();
  std::error_code error;
  if (fs::file_size(work_, error) == 0 || error) {
    throw fs::filesystem_error(
        "the work file holds no domain", dom(),
        error ? error : std::make_error_code(std::errc::no_such_file_or_directory));
  }
  fs::path const mark = outdated_mark_of(dom());
  file::RegularFile const made =
      file::RegularFile::open(mark.c_str(), file::RegularFile::kCreate, error);
  if (!made.is_open()) throw fs::filesystem_error("cannot write the side-file mark", mark, error);
  try {
    rename_over(work_, dom());
  } catch (...) {
    file::remove_regular_file(mark.c_str());
    throw;
  }
  rename_over(work_inc_, dom_inc());
  // A mark that stays only makes the next build a full one.
  file::remove_regular_file(mark.c_str());
  // The work file is the target now: its lock has nothing left to guard,
  // and a reader of the target in this process (the rule tests) must not
  // lose its database locks when the descriptor closes later.
  release_work_file();
}

fs::path const& TempFileGuard::copy_to_work_on() const { return work_; }

fs::path const& TempFileGuard::copy_inc_to_work_on() const { return work_inc_; }

void TempFileGuard::remove_work_files() noexcept {
  // After a save only names that are gone.
  for (fs::path const& file : files_of(work_)) remove_temp_file(file);
  release_work_file();
}

void TempFileGuard::release_work_file() noexcept { owner_.close(); }

bool side_file_outdated(fs::path const& dom) {
  // Whatever is at the mark's name, a link to nothing included: a save
  // could not make the mark there, so it may have failed after it.
  std::error_code ignored;
  return fs::exists(fs::symlink_status(outdated_mark_of(dom), ignored));
}

void remove_abandoned_work_files(fs::path const& dom) {
  std::string const prefix = work_prefix(dom);
  fs::path const folder = dom.parent_path().empty() ? "." : dom.parent_path();
  // Work file to the names found of its guard, the work file's included.
  std::map<fs::path, std::vector<fs::path>> guards;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    fs::path const work = work_file_of(folder, entries->path().filename().string(), prefix);
    std::error_code unknown;
    // Guards make regular files only; a name of another kind is the user's.
    if (!work.empty() && entries->symlink_status(unknown).type() == fs::file_type::regular) {
      guards[work].push_back(entries->path());
    }
  }
  for (auto const& [work, names] : guards) {
    bool gone = false;
    int const lock = lock_of_abandoned(work, &gone);
    if (!gone) continue;
    // Removed while locked, the work file last: a guard that made the file
    // but did not lock it yet finds it gone and takes another name.
    for (fs::path const& name : names) {
      if (name != work) remove_temp_file(name);
    }
    remove_temp_file(work);
    if (lock >= 0) ::close(lock);
  }
}

}  // namespace compiler
}  // namespace qor
