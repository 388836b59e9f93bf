// The lexicon build on one thread or many: the thread count, the bucket
// counts and cuts, the mode chosen, and builds on several threads that give
// the tables of a single-threaded build.

#include "compiler/builder/lexicon_threads.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/compiler_blackboard.h"
#include "support/lexicon_tables.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using namespace zentak_test;  // NOLINT: the test fixtures
using qor::compiler::EntryInfo;
using qor::compiler::EntryRefs;
using ::testing::HasSubstr;

// An entry whose paths cannot be listed: a table holding it is built in
// buckets. Its texts share nothing with those of generated_texts.
constexpr char kRepeatingPattern[] = "q(r)+";

std::string threads_option(std::string const& threads) {
  return R"({"threads":")" + threads + "\"}";
}

TEST(LexiconBucketsTest, ThreadCountFromTheOption) {
  std::uint32_t const hardware = std::thread::hardware_concurrency();
  struct Case {
    char const* options;
    std::uint32_t count;
  };
  Case const cases[] = {
      {R"({"threads":"1"})", 1},
      {R"({"threads":"16"})", 16},
      {R"({"threads":" +7x"})", 7},
      {R"({"threads":"-1"})", 4294967295u},
      {R"({"threads":"0"})", hardware},
      {R"({"threads":""})", hardware},
      {R"({"threads":"abc"})", hardware},
      {R"({"threads":"auto"})", hardware},
      {R"({})", hardware},
  };
  for (Case const& c : cases) {
    BoundBlackboard const bound(c.options);
    EXPECT_EQ(qor::compiler::get_concurrency_number(*bound.blackboard), c.count) << c.options;
  }
}

TEST(LexiconBucketsTest, BucketCounts) {
  struct Case {
    std::int32_t threads;
    std::int32_t entries;
    std::int32_t parallel;
  };
  Case const cases[] = {
      {1, 12000, 1}, {2, 499, 1},     {2, 500, 2},     {3, 499, 1},     {3, 500, 3},
      {3, 2500, 3},  {3, 10000, 3},   {16, 499, 1},    {16, 500, 4},    {16, 2500, 8},
      {16, 9999, 8}, {16, 10000, 16}, {32, 90000, 16}, {-1, 10000, -1}, {0, 100, 0},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(qor::compiler::get_nrof_buckets(c.threads, c.entries), c.parallel)
        << c.threads << " threads, " << c.entries << " entries";
  }
  EXPECT_EQ(qor::compiler::get_nrof_buckets_st(4999), 1);
  EXPECT_EQ(qor::compiler::get_nrof_buckets_st(12000), 2);
  EXPECT_EQ(qor::compiler::get_nrof_buckets_st(15000), 3);
}

TEST(LexiconBucketsTest, BucketsAreContiguousAndTheLastTakeTheRemainder) {
  std::vector<EntryInfo> entries(10);
  EntryRefs refs;
  for (EntryInfo const& entry : entries) refs.push_back(&entry);
  std::vector<EntryRefs> const three = qor::compiler::generate_buckets(refs, 3);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0], EntryRefs(refs.begin(), refs.begin() + 3));
  EXPECT_EQ(three[1], EntryRefs(refs.begin() + 3, refs.begin() + 6));
  EXPECT_EQ(three[2], EntryRefs(refs.begin() + 6, refs.end()));
  EXPECT_TRUE(qor::compiler::generate_buckets(refs, 0).empty());
  // More buckets than entries: the first ones stay empty.
  std::vector<std::size_t> sizes;
  for (EntryRefs const& bucket :
       qor::compiler::generate_buckets(EntryRefs(refs.begin(), refs.begin() + 2), 4)) {
    sizes.push_back(bucket.size());
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 0, 1, 1}));
}

// Which bucket pass a table gets, by its log line on component 0, and
// whether the tables are built on the calling thread. Larger tables (12000
// entries under "1": two sequential buckets of 6000; 10000 under "16": 16)
// take the same paths with the counts of BucketCounts; built here they would
// take minutes under the sanitizers.
TEST(LexiconBuildThreadsTest, ModeAndBucketsFollowTheThreadCount) {
  struct Case {
    char const* threads;
    int entries;
    std::string bucket_line;
    bool on_calling_thread;
  };
  std::vector<Case> const cases{
      {"1", 600, "-- lunch bucket st{ nrof_buckets:1, name:entities_literal, entries:600}", true},
      {"2", 500,
       "-- lunch bucket mt{ nrof_buckets: 2, name: entities_literal, entries: 500, "
       "nr_of_threads: 2, bucket_size: 250}",
       true},
      {"3", 499, "-- lunch bucket st{ nrof_buckets:1, name:entities_literal, entries:499}", false},
      {"16", 600,
       "-- lunch bucket mt{ nrof_buckets: 4, name: entities_literal, entries: 600, "
       "nr_of_threads: 16, bucket_size: 150}",
       false},
      {"-1", 600, "-- lunch bucket st{ nrof_buckets:1, name:entities_literal, entries:600}",
       false},
  };
  for (Case const& c : cases) {
    TempDir const dir;
    LexiconTables tables(dir.file("d.dom"), threads_option(c.threads).c_str());
    std::vector<std::string> texts = generated_texts("abcdefghijklmnopqrstuvwxyz", c.entries);
    texts.back() = kRepeatingPattern;  // the table goes to the bucket build
    tables.add("literal", texts, "City");
    tables.add("stem", generated_texts("abcdefghijklmnopqrstuvwxyz", 3), "Stem");
    LogCapture const log(0);
    tables.build();
    EXPECT_EQ(log.count(qor::wlog::kDebug, c.bucket_line), 1) << c.threads;
    int built = 0;
    for (LogCapture::Line const& line : log.lines()) {
      if (line.text.rfind("-- build_lexicon:", 0) != 0) continue;
      ++built;
      EXPECT_EQ(line.thread == std::this_thread::get_id(), c.on_calling_thread)
          << c.threads << " " << line.text;
    }
    EXPECT_EQ(built, 2) << c.threads;
    EXPECT_EQ(tables.row("lexicon_info"), R"({"entries":)" + std::to_string(c.entries + 3) +
                                              R"(,"literal":)" + std::to_string(c.entries) +
                                              R"(,"stem":3})")
        << c.threads;
  }
}

// Buckets whose entries share no character unite into one table.
TEST(LexiconBuildThreadsTest, BucketsUniteWithEveryPath) {
  std::vector<std::string> texts = generated_texts("abcde", 250);
  for (std::string const& text : generated_texts("vwxyz", 250)) texts.push_back(text);
  texts.back() = kRepeatingPattern;  // the table goes to the bucket build
  std::set<std::string> expected;
  for (std::string const& text : texts) {
    if (text != kRepeatingPattern) expected.insert(text + ":City");
  }

  TempDir const dir;
  LexiconTables tables(dir.file("d.dom"), threads_option("2").c_str());
  tables.add("literal", texts, "City");
  LogCapture const log(0);
  tables.build();
  ASSERT_EQ(log.count(qor::wlog::kDebug,
                      "-- lunch bucket mt{ nrof_buckets: 2, name: entities_literal, entries: 500, "
                      "nr_of_threads: 2, bucket_size: 250}"),
            1);
  std::set<std::string> paths;
  for (std::string const& path : transductions_up_to(*tables.network("literal"), 9)) {
    if (path[0] != 'q') paths.insert(path);  // the pattern's paths
  }
  EXPECT_EQ(paths, expected);
}

// Type tasks and bucket tasks at once store the tables of a build on one
// thread.
TEST(LexiconBuildThreadsTest, ParallelTablesEqualSequentialOnes) {
  auto const build = [](char const* threads, TempDir const& dir) {
    LexiconTables tables(dir.file("d.dom"), threads_option(threads).c_str());
    std::vector<std::string> const literal = generated_texts("abcdefghij", 600);
    tables.add("literal", literal, "City");
    tables.add("literal", {literal[5], "Town", "canon", {{"k", "v"}}});
    tables.add("stem", generated_texts("klmnopqrst", 600), "Stem");
    tables.add("stem", {"k.l", "Stem"});
    tables.build();
    return std::vector<std::set<std::string>>{
        tables.paths("literal"), tables.paths("stem"), {tables.row("lexicon_info")}};
  };
  TempDir const one_dir;
  TempDir const three_dir;
  auto const one = build("1", one_dir);
  auto const three = build("3", three_dir);
  EXPECT_EQ(one[0].size(), 601u);
  EXPECT_EQ(one[1].size(), 601u);
  EXPECT_EQ(three, one);
}

// A failing table leaves the build once every other table has been built.
TEST(LexiconBuildThreadsTest, FailingTableIsReportedAfterTheOthersEnd) {
  TempDir const dir;
  LexiconTables tables(dir.file("d.dom"), threads_option("3").c_str());
  tables.add("literal", {"x[y", "City"});
  tables.add("stem", generated_texts("abcdefghij", 600), "Stem");
  StreamCapture const err(std::cerr);
  EXPECT_THROW(tables.build(), std::runtime_error);
  EXPECT_THAT(err.text(), HasSubstr("!!!! Internal Exception in build_lexicon: literal\n"));
  EXPECT_FALSE(tables.has_row("lexicon_info"));
  EXPECT_EQ(tables.paths("stem").size(), 600u);
}

}  // namespace
