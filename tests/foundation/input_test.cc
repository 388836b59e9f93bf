/*
 * Checks raw file loading and the input providers. qor::file::load returns bytes unchanged or
 * throws runtime_error naming the path. StringProvider takes a given name as its id, or else
 * derives a 'stream_' id from its text. FileProvider reads only when asked. InputPool hands out
 * queued inputs first in, first out, moving them from pending to taken.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "foundation/file.h"
#include "foundation/input_pool.h"
#include "support/temp_dir.h"

namespace {

TEST(FileLoadTest, ReadsBytesUnchanged) {
  zentak_test::TempDir dir;
  // The CR LF pair, the NUL and the 0xff byte would change under text-mode translation or a
  // C-string cut. The explicit length 6 keeps the NUL in the string.
  std::string const bytes("a\r\nb\0\xff", 6);
  EXPECT_EQ(qor::file::load(dir.write("f.bin", bytes).c_str()), bytes);
  EXPECT_EQ(qor::file::load(dir.write("empty", "").c_str()), "");
}

TEST(FileLoadTest, MissingFileThrowsWithPath) {
  zentak_test::TempDir dir;
  std::string const missing = dir.file("missing.zek");
  try {
    qor::file::load(missing.c_str());
    FAIL() << "no exception";
  } catch (std::runtime_error const& e) {
    EXPECT_EQ(std::string(e.what()), "can not open file " + missing);
  }
  // A directory opens but cannot be read.
  EXPECT_THROW(qor::file::load(dir.path().c_str()), std::runtime_error);
}

TEST(InputProviderTest, StringProviderIdentifiers) {
  qor::StringProvider const a("same text"), b("same text"), other("other"), empty("");
  // Equal texts give equal ids and different texts different ids, so the derived id follows the
  // content. Even empty text gets more than the 7-character prefix.
  EXPECT_EQ(a.get_id(), b.get_id());
  EXPECT_NE(a.get_id(), other.get_id());
  EXPECT_EQ(a.get_id().rfind("stream_", 0), 0u);
  EXPECT_EQ(empty.get_id().rfind("stream_", 0), 0u);
  EXPECT_GT(empty.get_id().size(), 7u);
  qor::StringProvider const named("rules.zek", "abc");
  EXPECT_EQ(named.get_id(), "rules.zek");
  EXPECT_EQ(named.type(), "si");
  EXPECT_EQ(named.get_data(), "abc");
  EXPECT_EQ(named.size(), 3u);
}

TEST(InputProviderTest, FileProviderReadsLazily) {
  zentak_test::TempDir dir;
  // The provider is built before its file exists, and size and data still succeed afterwards, so
  // neither is read at construction.
  qor::FileProvider const provider(dir.file("later.zek"));
  dir.write("later.zek", "rule");
  EXPECT_EQ(provider.type(), "fi");
  EXPECT_EQ(provider.size(), 4u);
  EXPECT_EQ(provider.get_data(), "rule");

  // A missing file has no size: an error, never a huge number.
  qor::FileProvider const missing(dir.file("missing"));
  EXPECT_THROW(missing.size(), std::runtime_error);
  EXPECT_THROW(missing.get_data(), std::runtime_error);
}

TEST(InputPoolTest, HandsOutFirstInFirstOut) {
  qor::InputPool pool;
  EXPECT_EQ(pool.get(), nullptr);
  pool.add_file("/some/rules.zek");
  pool.add_data("id", "text");
  // pending is a public member, so the test can see both inputs queued before any are taken.
  EXPECT_EQ(pool.pending.size(), 2u);

  auto const first = pool.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::get<1>(*first)->type(), "fi");
  // For a file added with add_file, the test expects an empty first tuple element and a false
  // third one.
  EXPECT_EQ(std::get<0>(*first), "");
  EXPECT_FALSE(std::get<2>(*first));
  auto const second = pool.get();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::get<1>(*second)->get_id(), "id");
  // Once drained, get returns null again, and taken holds both entries handed out.
  EXPECT_EQ(pool.get(), nullptr);
  EXPECT_EQ(pool.taken.size(), 2u);
}

}  // namespace
