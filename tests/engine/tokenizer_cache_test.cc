#include "engine/tokenizer_cache.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unicode/rbbi.h>

#include "foundation/exception.h"
#include "foundation/file.h"
#include "foundation/logging.h"
#include "language/language_module.h"
#include "support/log_capture.h"
#include "support/tiny_dapset.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

void write(std::string const& path, std::string const& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// The image that `data` holds.
std::string image(qor::LanguageModuleData const& data) {
  return std::string(reinterpret_cast<char const*>(data.tokenizer_rules),
                     data.tokenizer_rules_size);
}

// The info lines of `log` that announce a compilation, a line each.
std::string announced(zentak_test::LogCapture const& log) {
  std::string text;
  for (std::string const& line : log.texts(qor::wlog::kInfo)) {
    if (line.rfind("Optimizing the ", 0) == 0) text += line + '\n';
  }
  return text;
}

// The files in `folder`, by name.
std::vector<std::string> listing(std::filesystem::path const& folder) {
  std::vector<std::string> names;
  for (auto const& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class TokenizerCacheTest : public ::testing::Test {
 protected:
  zentak_test::TinyDapset const tiny_;
  std::string const rules_ = tiny_.file("tiny.rules");
  std::string const cache_ = rules_ + "_cache";

  // check_tokenizer_cache_file on fresh data; `output` gets the lines that
  // announce a compilation of the rules.
  std::unique_ptr<qor::LanguageModuleData> check(std::string& output) const {
    auto data = std::make_unique<qor::LanguageModuleData>();
    zentak_test::LogCapture const log;
    try {
      qor::check_tokenizer_cache_file(rules_, "tiny", *data);
    } catch (...) {
      output = announced(log);
      throw;
    }
    output = announced(log);
    return data;
  }

  // The cache file without the checksum behind the image.
  std::string cached_image() const {
    std::string const bytes = qor::file::load(cache_.c_str());
    EXPECT_GE(bytes.size(), 4u);
    return bytes.substr(0, bytes.size() - 4);
  }

  // The message of the qor::Exception that checking throws.
  std::string error() const {
    std::string output;
    try {
      check(output);
    } catch (qor::Exception const& error) {
      return error.what();
    }
    return "no error";
  }
};

TEST_F(TokenizerCacheTest, CompiledOnceThenReadFromTheCache) {
  zentak_test::LogCapture const log;
  std::string output;
  auto const first = check(output);
  EXPECT_EQ(output, "Optimizing the tiny tokenizer file, this will take a while ...\n");
  ASSERT_NE(first->compiled_tokenizer, nullptr);
  EXPECT_FALSE(first->tokenizer_rules_owned);
  ASSERT_NE(first->tokenizer_rules, nullptr);
  EXPECT_EQ(cached_image(), image(*first));
  EXPECT_THAT(log.texts(qor::wlog::kInfo),
              ElementsAre("Optimizing the tiny tokenizer file, this will take a while ...",
                          "[Tokenizer] Write cached : " + cache_));

  auto const second = check(output);
  EXPECT_EQ(output, "");
  EXPECT_EQ(second->compiled_tokenizer, nullptr);
  EXPECT_TRUE(second->tokenizer_rules_owned);
  EXPECT_EQ(image(*second), image(*first));
  EXPECT_NE(second->tokenizer_rules, first->tokenizer_rules);
  EXPECT_EQ(log.count(qor::wlog::kTrace, "[Tokenizer] Read cached : " + cache_), 1);
  EXPECT_THAT(log.texts(qor::wlog::kWarning), IsEmpty());
}

TEST_F(TokenizerCacheTest, ARefusedCacheIsCompiledAgainAndReplaced) {
  std::string output;
  std::string const good = image(*check(output));
  std::string const file = qor::file::load(cache_.c_str());
  ASSERT_EQ(file.size(), good.size() + 4);
  std::string const old_cache = tiny_.file("old_cache");
  // Each damage of the detailed kinds, and a cache of the image alone.
  for (std::string const& bad : {good.substr(0, good.size() / 2), std::string(file.size(), 'x'),
                                 std::string(), file + "x", good}) {
    write(cache_, bad);
    // The cache is replaced by a new file, not written over: a second name
    // of the old one keeps the old bytes.
    std::filesystem::create_hard_link(cache_, old_cache);
    zentak_test::LogCapture const log;
    auto const data = check(output);
    EXPECT_NE(output, "") << bad.size() << " bytes";
    EXPECT_THAT(log.texts(qor::wlog::kWarning),
                ElementsAre("[Tokenizer] Invalid cache file, compiled again : " + cache_));
    EXPECT_NE(data->compiled_tokenizer, nullptr);
    EXPECT_FALSE(data->tokenizer_rules_owned);
    EXPECT_EQ(image(*data), good);
    EXPECT_EQ(qor::file::load(cache_.c_str()), file);
    EXPECT_EQ(qor::file::load(old_cache.c_str()), bad);
    std::filesystem::remove(old_cache);
    EXPECT_THAT(listing(tiny_.dapset()), Not(Contains(HasSubstr(".saving"))));
  }
}

TEST_F(TokenizerCacheTest, ANewerRuleFileDoesNotReplaceAnAcceptedCache) {
  std::string output;
  std::string const old_image = image(*check(output));
  write(rules_, "[a-z]+ {7};\n");
  auto const cache_time = std::filesystem::last_write_time(cache_);
  std::filesystem::last_write_time(rules_, cache_time + std::chrono::seconds(2));
  auto const data = check(output);
  EXPECT_EQ(output, "");
  EXPECT_TRUE(data->tokenizer_rules_owned);
  EXPECT_EQ(image(*data), old_image);
}

// The rule file replaced while its rules compile (and the cache removed
// meanwhile, as an operator does): the load keeps what it compiled, but no
// cache is written of rules that are no longer at the name, and the next
// load compiles the rules that are.
TEST_F(TokenizerCacheTest, RulesReplacedWhileTheyCompileGetNoCache) {
  std::string const original = qor::file::load(rules_.c_str());
  std::string const newer = "[a-z]+ {7};\n";
  std::string const staged = rules_ + ".new";
  struct Case {
    char const* how;
    std::function<void()> replace;
  } const cases[] = {
      {"by rename", [&] { write(staged, newer); std::filesystem::rename(staged, rules_); }},
      {"in place", [&] { write(rules_, newer); }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.how);
    write(rules_, original);
    std::filesystem::remove(cache_);
    qor::before_next_rules_compile(c.replace);
    zentak_test::LogCapture const log;
    std::string output;
    auto const old = check(output);
    ASSERT_NE(old->compiled_tokenizer, nullptr);
    EXPECT_FALSE(std::filesystem::exists(cache_));
    EXPECT_THAT(log.texts(qor::wlog::kWarning),
                ElementsAre("[Tokenizer] Rule file replaced while compiled, no cache written : " +
                            cache_));
    EXPECT_THAT(listing(tiny_.dapset()), Not(Contains(HasSubstr(".saving"))));

    auto const fresh = check(output);
    EXPECT_NE(output, "");
    EXPECT_TRUE(image(*fresh) != image(*old)) << "the image of the rules that were replaced";
    EXPECT_TRUE(cached_image() == image(*fresh));
  }
}

// A cache that appears while the rules compile (another load's, or one an
// operator made ahead) is newer than the compile: it stays, whether the
// compile began with no cache or with one it refused.
TEST_F(TokenizerCacheTest, ACacheWrittenWhileTheRulesCompileStays) {
  std::string const staged = cache_ + ".new";
  for (char const* refused : {"", "refused"}) {
    SCOPED_TRACE(refused);
    std::filesystem::remove(cache_);
    if (*refused != '\0') write(cache_, refused);
    qor::before_next_rules_compile([&] {
      write(staged, "meanwhile");
      std::filesystem::rename(staged, cache_);
    });
    zentak_test::LogCapture const log;
    std::string output;
    auto const data = check(output);
    EXPECT_NE(data->compiled_tokenizer, nullptr);
    EXPECT_TRUE(qor::file::load(cache_.c_str()) == "meanwhile") << "the cache was replaced";
    EXPECT_EQ(log.count(qor::wlog::kInfo, "[Tokenizer] Cache written meanwhile, kept : " + cache_), 1);
    EXPECT_THAT(listing(tiny_.dapset()), Not(Contains(HasSubstr(".saving"))));
  }
}

TEST_F(TokenizerCacheTest, AnUnusableCacheFileKeepsTheCompiledImage) {
  // A folder where the cache belongs can be neither read nor written, not
  // even by root.
  std::filesystem::create_directory(cache_);
  zentak_test::LogCapture const log;
  std::string output;
  auto const data = check(output);
  EXPECT_NE(output, "");
  ASSERT_NE(data->compiled_tokenizer, nullptr);
  EXPECT_GT(data->tokenizer_rules_size, 0u);
  EXPECT_THAT(log.texts(qor::wlog::kWarning),
              ElementsAre("[Tokenizer] can not read tokenizer cache file." + cache_,
                          "[Tokenizer] Can not write cache file : " + cache_));
  EXPECT_TRUE(std::filesystem::is_directory(cache_));
}

TEST_F(TokenizerCacheTest, RuleFileFailures) {
  write(rules_, "");
  EXPECT_EQ(error(), "Empty tokenizer file: [tiny] " + rules_);
  EXPECT_FALSE(std::filesystem::exists(cache_));

  // No rules before the first NUL, or only blanks and comments.
  for (std::string const& none : {std::string("\0[a]+;\n", 7), std::string(" # no rules\n")}) {
    write(rules_, none);
    EXPECT_THAT(error(), StartsWith("Loading regex parser :\n - file:" + rules_ + "\n"));
  }
  EXPECT_FALSE(std::filesystem::exists(cache_));

  write(rules_, "$a = [a-z];\n$a+ {200};\n[0-9 {100};\n");
  EXPECT_EQ(error(), "Loading regex parser :\n - file:" + rules_ + "\n - line:3:1");
  EXPECT_FALSE(std::filesystem::exists(cache_));

  std::filesystem::remove(rules_);
  EXPECT_EQ(error(), "Missing tokenizer file: [tiny] " + rules_);
}

TEST_F(TokenizerCacheTest, RefillingOneDataReleasesItsEarlierImage) {
  // Under the sanitizers a leaked array, or an iterator's buffer freed as
  // an array, fails the test when the data goes.
  qor::LanguageModuleData data;
  qor::check_tokenizer_cache_file(rules_, "tiny", data);
  qor::check_tokenizer_cache_file(rules_, "tiny", data);
  EXPECT_TRUE(data.tokenizer_rules_owned);
  qor::check_tokenizer_cache_file(rules_, "tiny", data);
  qor::create_tokenizer_cache_file(rules_, "tiny", data);
  EXPECT_FALSE(data.tokenizer_rules_owned);
  ASSERT_NE(data.compiled_tokenizer, nullptr);
  uint32_t size = 0;
  EXPECT_EQ(data.tokenizer_rules, data.compiled_tokenizer->getBinaryRules(size));
  EXPECT_EQ(image(data), cached_image());
}

TEST_F(TokenizerCacheTest, EntryPointMakesSureACacheExists) {
  {
    zentak_test::LogCapture const log;
    qor::create_tokenizer_cache_file(rules_);
    EXPECT_EQ(announced(log),
              "Optimizing the tiny.rules tokenizer file, this will take a while ...\n");
  }
  std::string const written = qor::file::load(cache_.c_str());
  zentak_test::LogCapture const log;
  qor::create_tokenizer_cache_file(rules_);
  EXPECT_EQ(announced(log), "");
  EXPECT_EQ(qor::file::load(cache_.c_str()), written);
}

}  // namespace
