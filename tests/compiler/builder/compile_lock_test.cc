#include "compiler/builder/compile_lock.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qor::compiler::CompileLock;
using ::testing::HasSubstr;

// The lock file goes with its holder, so a compile leaves nothing behind.
TEST(CompileLockTest, HolderRemovesTheLockFile) {
  zentak_test::TempDir const dir;
  fs::path const target = dir.path() / "d.dom";
  {
    CompileLock const lock(target);
    EXPECT_EQ(lock.error(), "");
    EXPECT_TRUE(fs::exists(dir.path() / "d.dom.lock"));
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
  CompileLock const none("");
  EXPECT_EQ(none.error(), "");
}

// A lock file that cannot be opened refuses the lock, naming the file; a
// symbolic link is never followed, so its target is not created, and a
// FIFO is neither waited on nor removed.
TEST(CompileLockTest, UnusableLockFilesAreRefused) {
  zentak_test::TempDir const dir;
  fs::path const target = dir.path() / "d.dom";
  fs::path const lock_file = dir.path() / "d.dom.lock";
  struct Case {
    char const* name;
    void (*make)(fs::path const& lock, fs::path const& folder);
    char const* reason;
  } const cases[] = {
      {"a folder", [](fs::path const& lock, fs::path const&) { fs::create_directory(lock); },
       "Is a directory"},
      {"a FIFO", [](fs::path const& lock, fs::path const&) { ::mkfifo(lock.c_str(), 0600); },
       "not a regular file"},
      {"a dangling link",
       [](fs::path const& lock, fs::path const& folder) {
         fs::create_symlink(folder / "elsewhere", lock);
       },
       "symbolic link"},
      {"a link to a file",
       [](fs::path const& lock, fs::path const& folder) {
         std::ofstream(folder / "file") << "kept";
         fs::create_symlink(folder / "file", lock);
       },
       "symbolic link"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(lock_file, dir.path());
    {
      CompileLock const lock(target);
      EXPECT_THAT(lock.error(), HasSubstr(lock_file.string()));
      EXPECT_THAT(lock.error(), HasSubstr(c.reason));
    }
    EXPECT_FALSE(fs::exists(dir.path() / "elsewhere"));
    EXPECT_TRUE(fs::exists(fs::symlink_status(lock_file)));
    fs::remove(lock_file);
  }
  CompileLock const missing_folder(dir.path() / "missing" / "d.dom");
  EXPECT_THAT(missing_folder.error(), HasSubstr("No such file or directory"));
}

// Two holders take turns: the second waits until the first is gone.
TEST(CompileLockThreadsTest, HoldersTakeTurns) {
  zentak_test::TempDir const dir;
  fs::path const target = dir.path() / "d.dom";
  std::atomic<bool> first_released{false};
  auto first = std::make_unique<CompileLock>(target);
  std::thread second([&] {
    CompileLock const lock(target);
    EXPECT_TRUE(first_released);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  first_released = true;
  first.reset();
  second.join();
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A tidy-up removes the lock file while it is held: a second compile takes a
// lock of its own, and the first, asked again before it saves, waits until
// the second is done.
TEST(CompileLockThreadsTest, LockFileRemovedWhileHeld) {
  zentak_test::TempDir const dir;
  fs::path const target = dir.path() / "d.dom";
  CompileLock first(target);
  first.reassert();  // still its own file: nothing to wait for
  fs::remove(dir.path() / "d.dom.lock");
  std::atomic<bool> second_holds{false};
  std::atomic<bool> second_released{false};
  std::thread second([&] {
    CompileLock const lock(target);
    second_holds = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    second_released = true;
  });
  while (!second_holds) std::this_thread::yield();
  first.reassert();
  EXPECT_TRUE(second_released);
  EXPECT_EQ(first.error(), "");
  second.join();
  EXPECT_TRUE(fs::exists(dir.path() / "d.dom.lock"));
}

// The lock file replaced by a folder while it is held: asked again, the
// holder cannot lock it and says so.
TEST(CompileLockTest, LockFileReplacedByWhatCannotBeLocked) {
  zentak_test::TempDir const dir;
  fs::path const target = dir.path() / "d.dom";
  CompileLock lock(target);
  fs::remove(dir.path() / "d.dom.lock");
  fs::create_directory(dir.path() / "d.dom.lock");
  EXPECT_THROW(lock.reassert(), std::runtime_error);
  EXPECT_THAT(lock.error(), HasSubstr("d.dom.lock"));
}

}  // namespace
