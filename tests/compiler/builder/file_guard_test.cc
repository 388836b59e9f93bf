#include "compiler/builder/file_guard.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "afst/store.h"
#include "foundation/logging.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace store = qor::afst::serialization;
using qor::compiler::OriginalFileGuard;
using qor::compiler::TempFileGuard;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string read(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write(fs::path const& path, std::string const& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// The temporary folder (TMPDIR) and the target's folder are folders of
// their own, so that a test sees every file a guard leaves in either; work
// files go beside the target, none into the temporary folder.
class FileGuardTest : public ::testing::Test {
 protected:
  FileGuardTest() : tmpdir_("TMPDIR", root_.file("tmp").c_str()) {
    fs::create_directories(tmp());
    fs::create_directories(root_.path() / "domain");
  }

  fs::path tmp() const { return root_.path() / "tmp"; }
  fs::path target() const { return root_.path() / "domain" / "d.dom"; }
  fs::path target_inc() const { return root_.path() / "domain" / "d.dom_inc"; }

  static std::vector<std::string> names_in(fs::path const& folder) {
    return zentak_test::file_names(folder);
  }

  zentak_test::TempDir const root_;
  zentak_test::ScopedEnv const tmpdir_;
};

TEST_F(FileGuardTest, MissingTargetGivesAnEmptyWorkFile) {
  {
    TempFileGuard const guard(target(), TempFileGuard::kCopyOfTarget);
    EXPECT_EQ(guard.dom(), target());
    EXPECT_EQ(guard.copy_to_work_on().parent_path(), target().parent_path());
    EXPECT_EQ(guard.copy_inc_to_work_on(), guard.copy_to_work_on().string() + "_inc");
    EXPECT_EQ(read(guard.copy_to_work_on()), "");
    EXPECT_THAT(names_in(target().parent_path()),
                ElementsAre(guard.copy_to_work_on().filename().string()));
  }
  EXPECT_THAT(names_in(tmp()), IsEmpty());
  EXPECT_THAT(names_in(target().parent_path()), IsEmpty());
}

TEST_F(FileGuardTest, TargetWithoutSideFileIsCopiedAlone) {
  write(target(), std::string("SQLite\0bytes", 12));
  TempFileGuard const guard(target(), TempFileGuard::kCopyOfTarget);
  EXPECT_EQ(read(guard.copy_to_work_on()), read(target()));
  EXPECT_FALSE(fs::exists(guard.copy_inc_to_work_on()));
  EXPECT_THAT(names_in(target().parent_path()),
              ElementsAre("d.dom", guard.copy_to_work_on().filename().string()));
  EXPECT_THAT(names_in(tmp()), IsEmpty());
}

TEST_F(FileGuardTest, EveryGuardWorksOnAFreshlyNamedCopy) {
  write(target(), "main");
  write(target_inc(), "side");
  TempFileGuard const first(target(), TempFileGuard::kCopyOfTarget);
  TempFileGuard const second(target(), TempFileGuard::kCopyOfTarget);
  for (TempFileGuard const* guard : {&first, &second}) {
    EXPECT_THAT(guard->copy_to_work_on().filename().string(),
                ::testing::MatchesRegex("d\\.dom-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-"
                                        "[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.building"));
    EXPECT_EQ(read(guard->copy_to_work_on()), "main");
    EXPECT_EQ(read(guard->copy_inc_to_work_on()), "side");
  }
  EXPECT_NE(first.copy_to_work_on(), second.copy_to_work_on());
  EXPECT_EQ(names_in(target().parent_path()).size(), 6u);
  // A full build starts from nothing.
  TempFileGuard const empty(target(), TempFileGuard::kEmpty);
  EXPECT_EQ(read(empty.copy_to_work_on()), "");
  EXPECT_FALSE(fs::exists(empty.copy_inc_to_work_on()));
}

// Saved or not, the guard leaves no work file and no journal of one (a
// database left in WAL mode has a log and an index beside it).
TEST_F(FileGuardTest, TargetChangesOnlyWhenSaved) {
  for (bool const saved : {true, false}) {
    SCOPED_TRACE(saved ? "saved" : "not saved");
    write(target(), "old main");
    write(target_inc(), "old side");
    {
      TempFileGuard guard(target(), TempFileGuard::kCopyOfTarget);
      write(guard.copy_to_work_on(), "new main");
      write(guard.copy_inc_to_work_on(), "new side");
      for (fs::path const& work : {guard.copy_to_work_on(), guard.copy_inc_to_work_on()}) {
        for (char const* journal : {"-journal", "-wal", "-shm"}) {
          write(work.string() + journal, "x");
        }
      }
      if (saved) guard.save();
    }
    EXPECT_EQ(read(target()), saved ? "new main" : "old main");
    EXPECT_EQ(read(target_inc()), saved ? "new side" : "old side");
    EXPECT_THAT(names_in(tmp()), IsEmpty());
    EXPECT_THAT(names_in(target().parent_path()), ElementsAre("d.dom", "d.dom_inc"));
  }
}

TEST_F(FileGuardTest, ReaderOfTheOldTargetKeepsReadingItAfterSave) {
  auto const put = [](std::shared_ptr<sqlite3> const& db, std::string const& value) {
    ASSERT_TRUE(store::create_cbf_table(db.get()));
    store::store_binary_data(db.get(), "row", "", value.data(), value.size());
  };
  auto const value = [](std::shared_ptr<sqlite3> const& db) {
    std::vector<char> const data = store::get_binary_data(db.get(), "row").second;
    return std::string(data.begin(), data.end());
  };
  put(store::open_file(target()), "old");

  TempFileGuard guard(target(), TempFileGuard::kCopyOfTarget);
  put(store::open_file(guard.copy_to_work_on()), "new");
  put(store::open_file(guard.copy_inc_to_work_on()), "new side");
  auto const reader = store::open_file(target());
  ASSERT_EQ(value(reader), "old");
  guard.save();
  EXPECT_EQ(value(reader), "old");
  EXPECT_EQ(value(store::open_file(target())), "new");
}

TEST_F(FileGuardTest, SaveOfAnUntouchedWorkFileFailsAndLeavesTheTarget) {
  write(target_inc(), "side");
  {
    TempFileGuard guard(target(), TempFileGuard::kCopyOfTarget);
    EXPECT_THROW(guard.save(), fs::filesystem_error);
  }
  EXPECT_THAT(names_in(target().parent_path()), ElementsAre("d.dom_inc"));
  EXPECT_EQ(read(target_inc()), "side");
  EXPECT_FALSE(qor::compiler::side_file_outdated(target()));
}

// A save that replaced the target but not its side file leaves the mark
// that the side file is older than the target; a whole save clears it.
TEST_F(FileGuardTest, SaveWithoutTheSideFileMarksTheSideFileOutdated) {
  write(target(), "old main");
  write(target_inc(), "old side");
  {
    TempFileGuard guard(target(), TempFileGuard::kEmpty);
    write(guard.copy_to_work_on(), "new main");
    EXPECT_THROW(guard.save(), fs::filesystem_error);
  }
  EXPECT_EQ(read(target()), "new main");
  EXPECT_EQ(read(target_inc()), "old side");
  EXPECT_TRUE(qor::compiler::side_file_outdated(target()));
  {
    TempFileGuard guard(target(), TempFileGuard::kEmpty);
    write(guard.copy_to_work_on(), "newer main");
    write(guard.copy_inc_to_work_on(), "newer side");
    guard.save();
  }
  EXPECT_FALSE(qor::compiler::side_file_outdated(target()));
  EXPECT_THAT(names_in(target().parent_path()), ElementsAre("d.dom", "d.dom_inc"));
}

// What guards of killed compiles left beside the target goes: the work
// files, their side files and the journals of either (a work file copied
// from a target in WAL mode has a log and an index). The target files, the
// lock file and every other name stay, also one that looks like a work
// file's but has no UUID as the library writes it or no suffix a work file
// has.
TEST_F(FileGuardTest, AbandonedWorkFilesAreRemoved) {
  std::string const uuid = "0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0";
  std::string const work = "d.dom-" + uuid + ".building";
  struct Case {
    std::string name;
    bool stays;
  } const cases[] = {
      {"d.dom", true},
      {"d.dom_inc", true},
      {"d.dom.lock", true},
      {work, false},
      {work + "_inc", false},
      {work + "-journal", false},
      {work + "_inc-journal", false},
      {work + "-wal", false},
      {work + "-shm", false},
      {work + "_inc-wal", false},
      {work + "_inc-shm", false},
      {"e.dom-" + uuid + ".building", true},
      {"d.dom-short.building", true},
      {"d.dom-notes-on-the-last-import-of-the-data.building-log.txt", true},
      {"d.dom-" + std::string(36, 'x') + ".building", true},
      {"d.dom-" + std::string(36, 'x') + ".building.keep", true},
      {work + ".keep", true},
      {work + "_inc.keep", true},
      {work + "-journal.old", true},
      {work + "_old", true},
      {"d.dom-0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0.building", true},  // upper case
      {"d.dom-0f1e2d3c-4b5a-1968-8776-a5b4c3d2e1f0.building", true},  // version 1
      {"d.dom-0f1e2d3c-4b5a-4968-c776-a5b4c3d2e1f0.building", true},  // another variant
      {"d.dom-0f1e2d3c4-b5a-4968-8776-a5b4c3d2e1f0.building", true},  // a hyphen moved
      {"d.dom-0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1g0.building", true},  // no hex digit
  };
  for (Case const& c : cases) write(target().parent_path() / c.name, "x");
  qor::compiler::remove_abandoned_work_files(target());
  for (Case const& c : cases) {
    EXPECT_EQ(fs::exists(target().parent_path() / c.name), c.stays) << c.name;
  }
}

// Guards make regular files only: a name of a work file's that is a FIFO
// (opening it would wait for a writer), a folder or a link is the user's and
// stays, and so do the regular files of a group whose work file name is one.
TEST_F(FileGuardTest, NamesThatAreNoRegularFilesStay) {
  fs::path const folder = target().parent_path();
  auto work = [](char digit) {
    return "d.dom-" + std::string(1, digit) + "f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0.building";
  };
  ASSERT_EQ(::mkfifo((folder / work('0')).c_str(), 0600), 0);
  write(folder / (work('0') + "_inc"), "x");
  fs::create_directory(folder / work('1'));
  fs::create_symlink(folder / "elsewhere", folder / work('2'));
  write(folder / work('3'), "x");
  ASSERT_EQ(::mkfifo((folder / (work('3') + "-journal")).c_str(), 0600), 0);

  qor::compiler::remove_abandoned_work_files(target());
  EXPECT_EQ(fs::symlink_status(folder / work('0')).type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::exists(folder / (work('0') + "_inc")));
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder / work('1'))));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / work('2'))));
  // The abandoned regular work file goes; the FIFO beside it stays.
  EXPECT_FALSE(fs::exists(folder / work('3')));
  EXPECT_EQ(fs::symlink_status(folder / (work('3') + "-journal")).type(), fs::file_type::fifo);
}

// The clean-up leaves the work files of a guard that is alive, and removes
// those of one that is gone.
TEST_F(FileGuardTest, CleanUpLeavesTheFilesOfALiveGuard) {
  write(target(), "main");
  TempFileGuard const live(target(), TempFileGuard::kCopyOfTarget);
  std::string const work = live.copy_to_work_on().filename().string();
  write(live.copy_inc_to_work_on(), "side");
  write(live.copy_to_work_on().string() + "-journal", "journal");
  std::string const dead = "d.dom-0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0.building";
  write(target().parent_path() / dead, "x");
  write(target().parent_path() / (dead + "_inc-journal"), "x");
  qor::compiler::remove_abandoned_work_files(target());
  EXPECT_THAT(names_in(target().parent_path()),
              ElementsAre("d.dom", work, work + "-journal", work + "_inc"));
}

// Whatever the target's name, the names of the work files and their
// journals keep within 255 bytes: a long name is cut before a character,
// and the clean-up still finds the files it left.
TEST_F(FileGuardTest, WorkFilesOfALongTargetNameFitTheFileSystem) {
  std::string name;
  while (name.size() + 2 <= 238) name += "\xC3\xA9";  // é, two bytes
  name += ".dom";
  fs::path const dom = target().parent_path() / name;
  std::string work;
  {
    TempFileGuard const guard(dom, TempFileGuard::kEmpty);
    work = guard.copy_to_work_on().filename().string();
    std::string const journal = guard.copy_inc_to_work_on().string() + "-journal";
    EXPECT_LE(fs::path(journal).filename().string().size(), 255u);
    EXPECT_EQ(work.substr(0, 197), name.substr(0, 196) + "-");
    write(journal, "journal");
    EXPECT_EQ(read(journal), "journal");
    write(guard.copy_inc_to_work_on(), "side");
  }
  EXPECT_THAT(names_in(target().parent_path()), IsEmpty());
  // What a killed guard of that target left.
  write(target().parent_path() / work, "x");
  write(target().parent_path() / (work + "_inc-journal"), "x");
  qor::compiler::remove_abandoned_work_files(dom);
  EXPECT_THAT(names_in(target().parent_path()), IsEmpty());
}

TEST_F(FileGuardTest, FailedCopyLeavesNoWorkFile) {
  write(target(), "main");
  fs::create_directory(target_inc());  // a side file that cannot be copied
  EXPECT_THROW((TempFileGuard{target(), TempFileGuard::kCopyOfTarget}), fs::filesystem_error);
  EXPECT_THAT(names_in(target().parent_path()), ElementsAre("d.dom", "d.dom_inc"));
}

TEST_F(FileGuardTest, WorkFileThatCannotBeRemovedStaysWithAWarning) {
  zentak_test::LogCapture const log(qor::wlog::kCompiler);
  fs::path work;
  {
    TempFileGuard const guard(target(), TempFileGuard::kCopyOfTarget);
    work = guard.copy_inc_to_work_on();
    fs::create_directories(work / "blocker");
  }
  EXPECT_TRUE(fs::exists(work / "blocker"));
  std::vector<std::string> const warnings = log.texts(qor::wlog::kWarning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0], ::testing::StartsWith("Can not remove temporary file \"" +
                                                 work.string() + "\": "));
}

TEST_F(FileGuardTest, OriginalGuardWorksOnTheTargetAndTouchesNothing) {
  write(target(), "main");
  {
    OriginalFileGuard guard(target());
    EXPECT_EQ(guard.dom(), target());
    EXPECT_EQ(guard.copy_to_work_on(), target());
    EXPECT_EQ(guard.copy_inc_to_work_on(), target_inc());
    guard.save();
  }
  EXPECT_EQ(read(target()), "main");
  EXPECT_THAT(names_in(target().parent_path()), ElementsAre("d.dom"));
  EXPECT_THAT(names_in(tmp()), IsEmpty());
}

}  // namespace
