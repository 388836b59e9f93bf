/*
 * Tests how the engine resolves a language name to a configuration file, loads and caches its
 * module data under the file's full path, loads it again when the configuration's modification
 * time moves, and refuses bad configurations without caching anything. The fixture builds engines
 * over a temporary tiny installation with the environment variables unset. Helpers write files and
 * shift their modification times. Each call to get_language_module returns a new module object,
 * and modules from one cache entry share a single data block. Tests read the cache only while
 * holding the engine mutex.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "afst/afst_file.h"
#include "engine/engine.h"
#include "foundation/exception.h"
#include "foundation/file.h"
#include "foundation/logging.h"
#include "foundation/options.h"
#include "language/language_module.h"
#include "language/lookup_condition.h"
#include "language/token_map.h"
#include "language/tokenizer_facade.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/tiny_dapset.h"

namespace {

namespace fs = std::filesystem;
using qor::LanguageModule;
using qor::wlog::kDebug;
using qor::wlog::kError;
using qor::wlog::kInfo;
using qor::wlog::kWarning;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using zentak_test::LogCapture;

// Streaming a filesystem path writes it in quoted form, which matches how the loader prints paths
// in its messages.
std::string quoted(fs::path const& path) {
  std::ostringstream out;
  out << path;
  return out.str();
}

// Binary mode writes the text byte for byte, and opening the stream truncates the file, so a
// second call replaces the earlier content.
void write(fs::path const& path, std::string const& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Moves the modification time relative to its current value; a positive count makes the file look
// newer to the engine.
void move_time(fs::path const& path, int seconds) {
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
}

// An engine over the tiny installation; its resource folders are the tiny
// folder (canonical, `dapset_`) and its "zentak" subfolder unless a test
// makes one of its own.
class LanguageLoadingTest : public ::testing::Test {
 protected:
  // An empty argument keeps the tiny installation's folders; otherwise the given colon-separated
  // folder list is added as the dapset option.
  std::shared_ptr<qor::Engine> make_engine(std::string const& dapset = "") {
    auto options = tiny_.options();
    if (!dapset.empty()) options->add("dapset", dapset);
    return std::make_shared<qor::Engine>(options);
  }

  // The message of the error that `language` gives, after checking that
  // nothing was cached.
  std::string load_error(std::string const& language) {
    // A failing load must leave the cache untouched. The cache is read directly, so the engine
    // mutex is held while checking it.
    try {
      engine_->get_language_module(language);
    } catch (std::exception const& error) {
      std::lock_guard<std::mutex> const lock(engine_->get_mutex());
      EXPECT_THAT(engine_->language_cache(), IsEmpty()) << language;
      return error.what();
    }
    // Reaching this point means the load succeeded. An empty message is returned so the caller's
    // comparison also fails.
    ADD_FAILURE() << language << " loaded";
    return "";
  }

  // Members initialise in declaration order, so the variables are unset before tiny_ is built, and
  // dapset_ and engine_ see the finished installation. Destruction runs in reverse order, so the
  // variables are restored last.
  zentak_test::ScopedEnv root_{"ZENTAK_ROOT", nullptr};
  zentak_test::ScopedEnv dapset_env_{"ZENTAK_DAPSET", nullptr};
  zentak_test::ScopedEnv strict_{"ZENTAK_STRICT_CONFIG", nullptr};
  zentak_test::TinyDapset tiny_;
  fs::path const dapset_ = fs::canonical(tiny_.dapset());
  std::shared_ptr<qor::Engine> engine_ = make_engine();
};

TEST_F(LanguageLoadingTest, ALanguageInTheSecondFolderIsLoadedOnceAndShared) {
  // The other folder is searched first, but tiny.language exists only in the second folder, so the
  // key is that file's path.
  auto const engine = make_engine(tiny_.other().string() + ":" + dapset_.string());
  std::string const key = (dapset_ / "tiny.language").string();
  LogCapture log;
  std::shared_ptr<LanguageModule> const first = engine->get_language_module("tiny");
  EXPECT_EQ(first->name, "tiny");
  EXPECT_EQ(first->config_file, "tiny");
  ASSERT_NE(first->data, nullptr);
  EXPECT_EQ(first->data->language_file, key);
  EXPECT_EQ(first->data->timestamp_file, key);
  // The stored stamp is the configuration file's time in seconds, which is what later requests
  // compare against.
  EXPECT_EQ(first->data->last_write_time_stamp.load(), qor::file_time_seconds(key));
  EXPECT_GT(first->data->last_write_time_stamp.load(), 0);
  {
    std::lock_guard<std::mutex> const lock(engine->get_mutex());
    ASSERT_EQ(engine->language_cache().size(), 1u);
    EXPECT_EQ(engine->language_cache().begin()->first, key);
  }
  // Get is logged on every request, while Load is logged only when the file is actually read.
  EXPECT_EQ(log.count(kInfo, "[Language] Get: " + key), 1);
  EXPECT_EQ(log.count(kDebug, "[Language] Load: " + key), 1);

  // A negative access time, overwritten with a positive one after the next request, shows that
  // each request refreshes the shared data's last access.
  first->data->last_access.store(-5);
  std::shared_ptr<LanguageModule> const second = engine->get_language_module("tiny");
  // Each request yields its own module object, yet both point to the one cached data block.
  EXPECT_NE(second, first);
  EXPECT_EQ(second->data, first->data);
  EXPECT_GT(first->data->last_access.load(), 0);
  EXPECT_EQ(log.count(kInfo, "[Language] Get: " + key), 2);
  EXPECT_EQ(log.count(kDebug, "[Language] Load: " + key), 1);
}

TEST_F(LanguageLoadingTest, TheTinyConfigurationBuildsEveryPart) {
  std::shared_ptr<LanguageModule> const tiny = engine_->get_language_module("tiny");
  qor::LanguageModuleData const& data = *tiny->data;
  EXPECT_TRUE(data.detect_headers);
  // tiny.abbrev, then its ".user" companion.
  EXPECT_THAT(data.abbreviation_expression, StartsWith("Mr\\.|Dr\\.|"));
  EXPECT_FALSE(data.apostrophe_expression.empty());
  EXPECT_FALSE(data.measure_expression.empty());
  EXPECT_GT(data.tokenizer_rules_size, 0u);
  EXPECT_EQ(data.morph_chain.size(), 2u);
  EXPECT_EQ(data.not_found.size(), 1u);
  EXPECT_EQ(data.named_chains.count("abbrev"), 1u);
  EXPECT_EQ(data.postagger, nullptr);
  ASSERT_EQ(data.conditions.size(), 1u);
  EXPECT_NE(dynamic_cast<qor::PropertyLookup const*>(data.conditions[0].get()), nullptr);
  // Without a tokenizer_mapper, the module keeps the default token map unchanged.
  EXPECT_EQ(data.token_map, qor::icu_detail::init_token_map());
  // The chains name their files by full path.
  EXPECT_EQ((*data.config)["morph_chain"][0]["file"], (dapset_ / "tiny.morph").string());
  // A document gets a rule-based tokenizer from the compiled rules.
  EXPECT_NE(tiny->get_tokenizer()->rule_iterator, nullptr);
}

TEST_F(LanguageLoadingTest, TheLatestVersionAndPathsOutsideTheFoldersAreFound) {
  std::string const text = qor::file::load(tiny_.file("tiny.language").c_str());
  write(dapset_ / "tiny@1.2.0.language", text);
  write(dapset_ / "tiny@1.10.0.language", text);
  // Versions compare by number, not as text. As text, 1.2.0 would beat 1.10.0 because "2" sorts
  // after "1"; by number, minor version 10 beats 2.
  std::shared_ptr<LanguageModule> const latest = engine_->get_language_module("tiny@latest");
  EXPECT_EQ(latest->name, "tiny@latest");
  EXPECT_EQ(latest->config_file, "tiny@1.10.0");
  EXPECT_EQ(latest->data->language_file, (dapset_ / "tiny@1.10.0.language").string());

  fs::create_directories(tiny_.tmp() / "elsewhere");
  std::string const outside = (tiny_.tmp() / "elsewhere" / "mine.language").string();
  write(outside, text);
  // A path outside every folder is used as given for the name, the configuration and the data's
  // file.
  std::shared_ptr<LanguageModule> const mine = engine_->get_language_module(outside);
  EXPECT_EQ(mine->name, outside);
  EXPECT_EQ(mine->config_file, outside);
  EXPECT_EQ(mine->data->language_file, outside);
  // Its resources still come from the resource folders.
  EXPECT_EQ(mine->data->morph_chain.size(), 2u);
}

TEST_F(LanguageLoadingTest, TheProjectFolderHoldsResourcesAndGenericLanguages) {
  fs::path const project = tiny_.tmp() / "project";
  fs::create_directories(project);
  write(project / "proj.abbrev", "Prof\\.\n");
  // This configuration sits in the installation folder, but the abbreviation file it names exists
  // only in the project folder.
  write(dapset_ / "proj.language",
        R"({"tokenizer_locale":"en","morph_chain":[],"abbreviations":"proj.abbrev"})");
  write(project / "italian.language", R"({"tokenizer_locale":"it","morph_chain":[]})");
  // The options form of the request carries the project folder alongside the language name.
  auto request = [&](char const* language) {
    auto options = std::make_shared<qor::Options>();
    options->add("language", language);
    options->add("project_path", project.string());
    return engine_->get_language_module(options);
  };
  // The trailing newline of the file is not part of the expression.
  EXPECT_EQ(request("proj")->data->abbreviation_expression, "Prof\\.");
  std::shared_ptr<LanguageModule> const italian = request("italian");
  EXPECT_EQ(italian->config_file, "italian");
  EXPECT_EQ(italian->data->language_file, (project / "italian.language").string());
  // Without the project folder the generic module stands in.
  EXPECT_EQ(engine_->get_language_module("italian")->name, "generic");
}

// Only the configuration file's time decides a reload; the resource files are moved forward first
// to show that they do not.
TEST_F(LanguageLoadingTest, ANewerConfigurationIsLoadedAgainWhileOldModulesKeepTheirData) {
  fs::path const config = dapset_ / "tiny.language";
  std::shared_ptr<LanguageModule> const old = engine_->get_language_module("tiny");
  move_time(dapset_ / "tiny.abbrev", 2);
  move_time(dapset_ / "tiny.morph", 2);
  EXPECT_EQ(engine_->get_language_module("tiny")->data, old->data);

  // Moving the configuration two seconds forward makes the cached stamp stale. The next request
  // releases the entry and loads again, and the new stamp is exactly two higher.
  move_time(config, 2);
  LogCapture log;
  std::shared_ptr<LanguageModule> const fresh = engine_->get_language_module("tiny");
  EXPECT_NE(fresh->data, old->data);
  EXPECT_EQ(log.count(kDebug, "[Language] Release language: " + config.string()), 1);
  EXPECT_EQ(log.count(kDebug, "[Language] Load: " + config.string()), 1);
  EXPECT_EQ(fresh->data->last_write_time_stamp.load(), old->data->last_write_time_stamp.load() + 2);
  // The old module still owns its data after the entry is replaced, so its chains and tokenizer
  // remain usable.
  EXPECT_EQ(old->data->morph_chain.size(), 2u);
  EXPECT_NE(old->get_tokenizer(), nullptr);
  // The fresh data is now what the cache serves.
  EXPECT_EQ(engine_->get_language_module("tiny")->data, fresh->data);
}

TEST_F(LanguageLoadingTest, ADeletedConfigurationNoLongerResolvesButItsEntryStays) {
  std::shared_ptr<LanguageModule> const old = engine_->get_language_module("tiny");
  // The cache entry remains; only name resolution fails, so the error comes from the lookup, not
  // from the cache.
  fs::remove(dapset_ / "tiny.language");
  EXPECT_THROW(
      {
        try {
          engine_->get_language_module("tiny");
        } catch (qor::Exception const& error) {
          EXPECT_STREQ(error.what(), "Language file not found. tiny");
          throw;
        }
      },
      qor::Exception);
  // The cache is keyed by the full file path, so releasing the bare name finds nothing and returns
  // false.
  EXPECT_FALSE(engine_->release_language("tiny"));
  std::lock_guard<std::mutex> const lock(engine_->get_mutex());
  EXPECT_EQ(engine_->language_cache().count((dapset_ / "tiny.language").string()), 1u);
  // The lock is already held here, so the no_lock release is used; giving it the full path removes
  // the entry.
  EXPECT_TRUE(engine_->release_language_no_lock((dapset_ / "tiny.language").string()));
  EXPECT_THAT(engine_->language_cache(), IsEmpty());
  // Removing the entry leaves the data held by an existing module intact.
  EXPECT_EQ(old->data->morph_chain.size(), 2u);
}

TEST_F(LanguageLoadingTest, LoadErrorsCacheNothing) {
  struct Case {
    std::string file_text;
    std::string message;  // After the file's quoted path.
  };
  fs::path const bad = dapset_ / "bad.language";
  // The mapper errors put the file's quoted path between this text and the format text.
  std::string const mapper = "Invalid config file format in the tokenizer_mapper :\n - file:";
  std::string const format =
      "\n - Format : \"tokenizer_mapper\" : [ [int,string,...,string],[int,string,...,string] ]";
  // An entry with a number after its strings gets this wording, which differs from the other
  // format text by a missing comma. The comparison is by prefix, so the exact text matters.
  std::string const later_format =
      "\n - Format : \"tokenizer_mapper\" : [ [int,string,...,string],[int,string...,string] ]";
  // The mapper cases cover a negative id, a missing string, an id given as a string, an entry that
  // is not an array, a fraction, a value past 32 bits, an object, and a number where a string
  // belongs. Each one is refused.
  std::vector<Case> const cases = {
      {"{\"morph_chain\": [", "Invalid json input file:" + quoted(bad) + "\n{\"morph_chain\": ["},
      {R"({"detect_headers": "no"})",
       "Invalid type for the field 'detect_headers' for the language [bad] in " + quoted(bad) +
           "\n{\"detect_headers\": \"no\"}"},
      {R"({"tokenizer_mapper": [[-7, "+X"]]})", mapper + quoted(bad) + format},
      {R"({"tokenizer_mapper": [[7]]})", mapper + quoted(bad) + format},
      {R"({"tokenizer_mapper": [["7", "+X"]]})", mapper + quoted(bad) + format},
      {R"({"tokenizer_mapper": [7]})", mapper + quoted(bad) + format},
      {R"({"tokenizer_mapper": [[7.5, "+X"]]})", mapper + quoted(bad) + format},
      {R"({"tokenizer_mapper": [[4294967296, "+X"]]})", mapper + quoted(bad) + format},
      {R"({"tokenizer_mapper": [{"a": 7, "b": "+X"}]})", mapper + quoted(bad) + format},
      {R"({"tokenizer_mapper": [[7, 8]]})", mapper + quoted(bad) + format},
      {R"({"tokenizer_mapper": [[7, "+X", 3]]})", mapper + quoted(bad) + later_format},
      {R"({"conditions": [{"type": "x"}]})",
       "Invalid language configuration in conditions sections. type not supported"},
      {R"({"abbreviations": "bad.abbrev"})", "Could not load regex pattern invalid expression: "},
  };
  // The unbalanced parenthesis makes the abbreviation expression fail to compile, which is what
  // the last case expects.
  write(dapset_ / "bad.abbrev", "(unbalanced\n");
  for (Case const& c : cases) {
    // Each case overwrites the same file, and load_error also checks that the failed load left no
    // cache entry behind.
    write(bad, c.file_text);
    EXPECT_THAT(load_error("bad"), StartsWith(c.message)) << c.file_text;
  }
  // An empty name is refused before any file is looked up.
  EXPECT_EQ(load_error(""), "Language has not been set.");
  EXPECT_EQ(load_error("klingon"), "Language file not found. klingon");
  write(bad, R"({"tokenizer": 5})");
  EXPECT_THAT(load_error("bad"), ::testing::EndsWith("type must be string, but is number"));
  write(bad, R"({"hmm": ["tiny.hmm"]})");
  EXPECT_THAT(load_error("bad"), ::testing::EndsWith("type must be string, but is array"));
  // Options without a language entry are refused in the same way as an empty name.
  EXPECT_THROW(engine_->get_language_module(std::make_shared<qor::Options>()), qor::Exception);
}

TEST_F(LanguageLoadingTest, OptionalKeysAndTheTokenizerMapper) {
  fs::path const plain = dapset_ / "plain.language";
  std::string const text = R"({"detect_headers": false, "tokenizer_locale": "en",)"
                           R"( "tokenizer_mapper": [[100, "+Num", "number"], [3000, "+Sym"]]})";
  write(plain, text);
  LogCapture log;
  std::shared_ptr<LanguageModule> const module = engine_->get_language_module("plain");
  qor::LanguageModuleData const& data = *module->data;
  EXPECT_FALSE(data.detect_headers);
  EXPECT_THAT(data.morph_chain, IsEmpty());
  // An absent morph_chain key is tolerated with a single warning that quotes the path and the
  // whole configuration text.
  EXPECT_EQ(log.count(kWarning, "Missing morph_chain file in " + quoted(plain) + text), 1);
  EXPECT_EQ(data.tokenizer_rules, nullptr);
  EXPECT_TRUE(data.abbreviation_expression.empty());
  auto const range = data.token_map.equal_range(100);
  std::vector<std::string> entries;
  for (auto it = range.first; it != range.second; ++it) entries.push_back(it->second);
  // The default map already holds one "+Num" for 100, so the mapper's two values make three there.
  EXPECT_EQ(entries, (std::vector<std::string>{"+Num", "+Num", "number"}));
  // Two new entries for 100 plus one for 3000 make three more than the default map; count 1 for
  // 3000 shows the default map has none there.
  EXPECT_EQ(data.token_map.size(), qor::icu_detail::init_token_map().size() + 3);
  EXPECT_EQ(data.token_map.count(3000), 1u);
}

TEST_F(LanguageLoadingTest, APostaggerIsReadWhenItCanBe) {
  fs::path const config = dapset_ / "tagged.language";
  struct Case {
    std::string file;
    bool loaded;
    long errors;
  };
  // "zentak" is a folder, which cannot be read as a file; "tiny.abbrev" is
  // no transducer, which the reader answers with nothing.
  for (Case const& c : std::vector<Case>{{"lid.fst", true, 0},
                                         {"missing.fst", false, 0},
                                         {"tiny.abbrev", false, 0},
                                         {"zentak", false, 1}}) {
    // Every case rewrites the same configuration, so the previous entry has to be gone before the
    // next request.
    write(config,
          R"({"tokenizer_locale": "en", "morph_chain": [], "postagger": ")" + c.file + "\"}");
    LogCapture log;
    std::shared_ptr<LanguageModule> const module = engine_->get_language_module("tagged");
    EXPECT_EQ(module->data->postagger != nullptr, c.loaded) << c.file;
    EXPECT_EQ(log.texts(kError).size(), static_cast<std::size_t>(c.errors)) << c.file;
    if (c.errors != 0) {
      // The error names the postagger file by its full path in the installation folder.
      EXPECT_EQ(log.texts(kError)[0], "[Language] Cannot load/find pos disambiguator file " +
                                          (dapset_ / c.file).string());
    }
    // Releasing by full path removes the entry, so the next case's rewritten file is loaded anew
    // instead of served from the cache.
    EXPECT_TRUE(engine_->release_language(config.string()));
  }
}

TEST_F(LanguageLoadingTest, GenericLanguagesWithoutAConfigurationGetTheGenericModule) {
  LogCapture log;
  std::shared_ptr<LanguageModule> const italian = engine_->get_language_module("italian");
  EXPECT_EQ(italian->name, "generic");
  EXPECT_EQ(italian->config_file, "generic");
  EXPECT_EQ(italian->data->language_file, (dapset_ / "generic.language").string());
  // The fallback is logged with the options that asked for it.
  EXPECT_EQ(log.count(kDebug, "using generic language module.{\"language\":\"italian\"}"), 1);
  // Every language that falls back shares the single generic cache entry.
  EXPECT_EQ(engine_->get_language_module("thai")->data, italian->data);
  // A language of its own wins over the fallback.
  write(dapset_ / "thai.language", R"({"tokenizer_locale": "th", "morph_chain": []})");
  EXPECT_EQ(engine_->get_language_module("thai")->config_file, "thai");

  fs::remove(dapset_ / "generic.language");
  // A new engine is needed because the old one still caches the generic data; after the removal
  // the error names generic, not italian.
  engine_ = make_engine();
  EXPECT_EQ(load_error("italian"), "Language file not found. generic");
}

TEST(LanguageLoadingThreadsTest, ThreadsShareOneLoadPerLanguage) {
  zentak_test::ScopedEnv root("ZENTAK_ROOT", nullptr);
  zentak_test::ScopedEnv dapset("ZENTAK_DAPSET", nullptr);
  zentak_test::TinyDapset tiny;
  auto const engine = std::make_shared<qor::Engine>(tiny.options());
  constexpr int kThreads = 6;
  // Each thread writes only its own two slots of the presized vector, so the writes need no
  // locking.
  std::vector<std::shared_ptr<LanguageModule>> modules(kThreads * 2);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Even threads ask for tiny first and odd threads for loc first, so both languages are
      // requested at once in opposite orders.
      modules[2 * t] = engine->get_language_module(t % 2 == 0 ? "tiny" : "loc");
      modules[2 * t + 1] = engine->get_language_module(t % 2 == 0 ? "loc" : "tiny");
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (auto const& module : modules) {
    // Thread 0 writes tiny to slot 0 and loc to slot 1, so every module is compared with the first
    // one of its name.
    std::shared_ptr<LanguageModule> const& first = module->name == "tiny" ? modules[0] : modules[1];
    EXPECT_EQ(module->data, first->data) << module->name;
  }
  EXPECT_NE(modules[0]->data, modules[1]->data);
  std::lock_guard<std::mutex> const lock(engine->get_mutex());
  // Two languages give exactly two entries, no matter how many threads requested them.
  EXPECT_EQ(engine->language_cache().size(), 2u);
}

}  // namespace
