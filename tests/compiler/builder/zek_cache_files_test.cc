/*
 * Tests ZekCachFiles, which writes rule source text to uniquely named .zek files under TMPDIR and
 * removes them when it is destroyed. ScopedEnv points TMPDIR at a fresh TempDir for the test's
 * scope, so the files can be located and the directory checked for leftovers.
 */
#include "compiler/builder/zek_cache_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qor::compiler::ZekCachFiles;

// Reads the whole file in binary mode, so the appended line feed is compared exactly.
std::string read(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ZekCachFilesTest, Base64SourceBecomesATemporaryFileWithALineFeed) {
  zentak_test::TempDir const tmp;
  zentak_test::ScopedEnv const tmpdir("TMPDIR", tmp.path().c_str());
  ZekCachFiles cache;
  // The Base64 text is decoded before it is written, and a line feed is added after it.
  fs::path const file = cache.add_base64("YWJjZA==");
  EXPECT_EQ(file.parent_path(), tmp.path());
  EXPECT_THAT(file.filename().string(),
              ::testing::MatchesRegex("tmp-zek-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-"
                                      "[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.zek"));
  EXPECT_EQ(read(file), "abcd\n");
}

TEST(ZekCachFilesTest, EndingRemovesEveryFileAlsoWhenOneIsGone) {
  zentak_test::TempDir const tmp;
  zentak_test::ScopedEnv const tmpdir("TMPDIR", tmp.path().c_str());
  std::vector<std::string> files;
  {
    ZekCachFiles cache;
    // Equal texts still get two distinct files, and empty text still gets its line feed.
    for (char const* text : {"rule 1", "rule 1", ""}) files.push_back(cache.add_zek(text));
    EXPECT_NE(files[0], files[1]);
    EXPECT_EQ(read(files[1]), "rule 1\n");
    EXPECT_EQ(read(files[2]), "\n");
    // A file deleted by hand must not stop the destructor from removing the rest.
    fs::remove(files[1]);
  }
  EXPECT_TRUE(fs::is_empty(tmp.path()));
}

}  // namespace
