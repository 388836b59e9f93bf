/*
 * Tests what the engine reports about itself. Engine::info returns JSON with its stored domains,
 * loaded languages, options, SDK version and build type. Engine::languages and
 * collect_language_files list the .language files found in resource folders and what each one
 * supports, taken from the keys in the file. A folder that cannot be read makes the listing throw,
 * and the engine mutex is left free afterwards.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "domain/domain_facade.h"
#include "engine/engine.h"
#include "engine/language_listing.h"
#include "foundation/options.h"
#include "support/domain_folder.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/tiny_dapset.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using nlohmann::json;

// Holds ZENTAK_ROOT and ZENTAK_DAPSET at nullptr while each test runs, so engines see only the
// tiny dapset's own options.
class EngineInfoTest : public ::testing::Test {
 protected:
  zentak_test::ScopedEnv root_{"ZENTAK_ROOT", nullptr};
  zentak_test::ScopedEnv dapset_{"ZENTAK_DAPSET", nullptr};
  zentak_test::TinyDapset tiny_;
};

TEST_F(EngineInfoTest, InfoDescribesTheCachesAndOptions) {
  zentak_test::DomainFolder const d(tiny_.tmp() / "domains");
  auto options = tiny_.options();
  // The dapset option is colon-separated, so the engine searches the tiny dapset and then the
  // domain folder.
  options->add("dapset", tiny_.dapset().string() + ":" + d.path().string());
  auto const engine = std::make_shared<qor::Engine>(options);

  std::string const fresh = engine->info();
  // options->str() is read after the engine was built, so the expected value includes whatever the
  // engine added to the caller's options.
  EXPECT_EQ(fresh, json({{"domains", json::array()},
                         {"languages", json::array()},
                         {"options", json::parse(options->str())},
                         {"sdk_version", "3.1.2"},
                         {"type", "release"}})
                       .dump());
  EXPECT_THAT(fresh, HasSubstr(R"("root_path":")" + tiny_.root().string() + "\""));

  std::string const a = d.add("a", "");
  d.add_with_dependencies("r", R"(["a"])");
  // Loading r also stores its dependency a. Loading the tiny language adds one language entry.
  engine->get_domains("r", true);
  engine->get_language_module("tiny");
  json const info = json::parse(engine->info());
  ASSERT_EQ(info["domains"].size(), 2u);
  // Domains are listed in the store's order: the dependency's path first, then r.
  EXPECT_EQ(info["domains"][0]["name"], a);
  EXPECT_EQ(info["domains"][1]["name"], "r");
  EXPECT_EQ(info["domains"][1]["last_access"], engine->domain_store()->facades.at("r")->last_access());
  ASSERT_EQ(info["languages"].size(), 1u);
  // A language is named by the canonical path of its file, and loading it gives it a positive
  // last_access.
  EXPECT_EQ(info["languages"][0]["name"], (fs::canonical(tiny_.dapset()) / "tiny.language").string());
  EXPECT_GT(info["languages"][0]["last_access"].get<std::int64_t>(), 0);
}

TEST(EngineLanguagesTest, ListsTheLanguagesOfTheResourceFolders) {
  zentak_test::ScopedEnv root("ZENTAK_ROOT", nullptr);
  zentak_test::ScopedEnv dapset_env("ZENTAK_DAPSET", nullptr);
  zentak_test::TempDir tmp;
  // A folder named "dapset" without its "zentak" subfolder.
  fs::path const dapset = tmp.path() / "root" / "dapset";
  fs::create_directories(dapset / "sub");
  auto write = [&](std::string const& name, std::string const& content) {
    std::ofstream(dapset / name) << content;
  };
  write("english.language", R"({"tokenizer":"x","morph_chain":[]})");
  write("english@2.language", R"({"tokenizer":"x"})");
  write("loc.language", R"({"tokenizer_locale":"en","morph_chain":[]})");
  write("bare.language", "{}");
  write("bad.language", "{");
  write("list.language", "[1]");
  write("notes.txt", "{}");
  write("sub/x.language", "{}");
  auto options = std::make_shared<qor::Options>();
  options->add("root_path", (tmp.path() / "root").string());
  auto const engine = std::make_shared<qor::Engine>(options);
  ASSERT_EQ(engine->dapset_paths().size(), 2u);

  // Only .language files directly in the folder are listed under their name, with the version
  // "none". A file with "tokenizer" or "tokenizer_locale" lists that key, and "morph_chain" adds
  // "morphology". An empty object or an array gives null, and unparsable JSON gives an error
  // entry. notes.txt and sub/x.language are left out.
  EXPECT_EQ(engine->languages(),
            R"({"bad":{"none":{"error":"Invalid json language file."}},"bare":{"none":null},)"
            R"("english":{"none":{"support":["tokenizer","morphology"]}},"list":{"none":null},)"
            R"("loc":{"none":{"support":["tokenizer_locale","morphology"]}}})");

  // A second folder's english is not listed; its other languages are.
  fs::path const second = tmp.path() / "second";
  fs::create_directories(second);
  std::ofstream(second / "english.language") << "{}";
  std::ofstream(second / "welsh@1.2.language") << R"({"morph_chain":[]})";
  json listed = json::object();
  // Six .language files sit directly in dapset. Passing true for the same folder counts 7.
  EXPECT_EQ(qor::collect_language_files(dapset.string(), ".language", listed, false), 6u);
  EXPECT_EQ(qor::collect_language_files(second.string(), ".language", listed, false), 2u);
  EXPECT_EQ(listed["english"], json::parse(R"({"none":{"support":["tokenizer","morphology"]}})"));
  EXPECT_EQ(listed["welsh"], json::parse(R"({"1.2":{"support":["morphology"]}})"));
  EXPECT_EQ(qor::collect_language_files(dapset.string(), ".language", listed, true), 7u);

  // A folder that exists but cannot be read fails the listing.
  if (::geteuid() != 0) {
    fs::permissions(dapset, fs::perms::none);
    EXPECT_THROW(engine->languages(), fs::filesystem_error);
    // Permissions are restored before the checks below, so the temporary folder can still be
    // removed.
    fs::permissions(dapset, fs::perms::owner_all);
    EXPECT_TRUE(engine->get_mutex().try_lock());
    engine->get_mutex().unlock();
  }
}

}  // namespace
