/*
 * Tests RegularFile, which opens a path only when it names a regular file. An Access mode chooses
 * whether to read, write or create, and whether a symbolic link is followed. The tests also cover
 * file::copy, load and remove_regular_file. Failures come back as std::error_code values, and in
 * each case below the file is open exactly when no error was set. TempDir supplies a scratch
 * folder for each test.
 */
#include "foundation/regular_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "foundation/file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qor::file::RegularFile;

// A copy has the bytes and the permissions of its source, also beyond the
// buffer that the copy may go through.
TEST(RegularFileTest, CopyKeepsBytesAndPermissions) {
  zentak_test::TempDir const dir;
  // 3 MiB of bytes following i * 7919 mod 251, so a dropped or repeated block anywhere would
  // change the content.
  std::string bytes(3 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
  std::string const from_path = dir.write("from", bytes);
  // Read-only permissions make the copied mode easy to tell from a default one, while the owner
  // can still open the source for reading.
  fs::permissions(from_path, fs::perms::owner_read | fs::perms::group_read);
  std::error_code error;
  RegularFile const from = RegularFile::open(from_path.c_str(), RegularFile::kRead, error);
  ASSERT_TRUE(from.is_open()) << error.message();
  std::string const to_path = dir.file("to");
  RegularFile to = RegularFile::open(to_path.c_str(), RegularFile::kCreateNew, error);
  ASSERT_TRUE(to.is_open()) << error.message();
  // copy and close both report success as a false value.
  EXPECT_FALSE(qor::file::copy(from, to));
  EXPECT_FALSE(to.close());
  EXPECT_EQ(qor::file::load(to_path.c_str()), bytes);
  // The destination takes the source's permissions, though it was created fresh with kCreateNew.
  EXPECT_EQ(fs::status(to_path).permissions(), fs::status(from_path).permissions());
}

// What each way of opening does with what may be at a name: a new file is
// made only where nothing is, a link is followed only for reading, and
// anything but a regular file is refused and stays.
TEST(RegularFileTest, WhatEachAccessOpens) {
  zentak_test::TempDir const dir;
  std::string const file = dir.write("file", "kept");
  std::string const fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(dir.file("folder"));
  fs::create_symlink(file, dir.file("link"));
  fs::create_symlink(dir.file("nothing"), dir.file("dangling"));
  // not_regular_file() is the code for a name that exists but is not a regular file.
  std::error_code const not_regular = qor::file::not_regular_file();
  std::error_code const loop = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  std::error_code const exists = std::make_error_code(std::errc::file_exists);
  std::error_code const none;
  struct Case {
    char const* name;
    RegularFile::Access access;
    std::error_code error;
  } const cases[] = {
      {"file", RegularFile::kRead, none},
      {"file", RegularFile::kCreate, none},
      {"file", RegularFile::kCreateNew, exists},
      {"fifo", RegularFile::kRead, not_regular},
      {"fifo", RegularFile::kCreate, not_regular},
      {"folder", RegularFile::kRead, not_regular},
      {"link", RegularFile::kRead, none},
      {"link", RegularFile::kReadNoFollow, loop},
      {"link", RegularFile::kWrite, loop},
      {"dangling", RegularFile::kCreate, loop},
      {"dangling", RegularFile::kCreateNew, exists},
      {"new", RegularFile::kWrite, std::make_error_code(std::errc::no_such_file_or_directory)},
  };
  // Only kRead follows a link; other modes meet one with too_many_symbolic_link_levels. kCreate
  // opens an existing file, while kCreateNew refuses both a file and a dangling link with
  // file_exists. The fifo and the folder are refused, and kWrite does not create a missing file.
  for (Case const& c : cases) {
    std::error_code error;
    RegularFile const opened = RegularFile::open(dir.file(c.name).c_str(), c.access, error);
    EXPECT_EQ(error, c.error) << c.name << " " << c.access << ": " << error.message();
    EXPECT_EQ(opened.is_open(), !c.error) << c.name << " " << c.access;
  }
  EXPECT_EQ(qor::file::load(file.c_str()), "kept");
  // No failed open created the dangling link's target or the name "new".
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("nothing"))));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("new"))));
  // Only the plain file is removed; the fifo, the folder and even a link to a regular file are
  // refused and remain, as the listing confirms.
  EXPECT_EQ(qor::file::remove_regular_file(fifo.c_str()), not_regular);
  EXPECT_EQ(qor::file::remove_regular_file(dir.file("folder").c_str()), not_regular);
  EXPECT_EQ(qor::file::remove_regular_file(dir.file("link").c_str()), not_regular);
  EXPECT_FALSE(qor::file::remove_regular_file(file.c_str()));
  EXPECT_EQ(zentak_test::file_names(dir.path()),
            (std::vector<std::string>{"dangling", "fifo", "folder", "link"}));
}

}  // namespace
