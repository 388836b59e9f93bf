/*
 * Tests the Engine constructor and its smaller accessors. The constructor completes the caller's
 * Options in place from ZENTAK_ROOT, makes each dapset folder canonical, adds a "zentak" subfolder
 * after them when a folder's name ends in "dapset", and logs each folder. It also picks the plugin
 * folder from the root's lib folder or ZENTAK_PLUGIN_DIR. Further tests cover property lookup, the
 * per-engine regex cache, clearing the domain store, and how plugins are released when the engine
 * is destroyed.
 */
#include "engine/engine.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/plugins.h"
#include "foundation/exception.h"
#include "foundation/options.h"
#include "foundation/regex.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/test_engine.h"
#include "support/tiny_dapset.h"

namespace {

namespace fs = std::filesystem;
using qor::wlog::kInfo;
using zentak_test::LogCapture;
using zentak_test::ScopedEnv;
using zentak_test::TinyDapset;

// fs::canonical resolves ".." and symbolic links, which gives the form the engine stores its
// folders in.
std::string canonical_text(fs::path const& path) { return fs::canonical(path).string(); }

// Every test sees the installation only through what it sets itself.
class EngineTest : public ::testing::Test {
 protected:
  // The three ScopedEnv members are declared before tiny_, so the variables are already held at
  // nullptr when the dapset is built.
  ScopedEnv root_{"ZENTAK_ROOT", nullptr};
  ScopedEnv dapset_env_{"ZENTAK_DAPSET", nullptr};
  ScopedEnv plugin_dir_{"ZENTAK_PLUGIN_DIR", nullptr};
  TinyDapset tiny_;
};

TEST_F(EngineTest, CompletesTheCallersOptionsFromZentakRoot) {
  // This local ScopedEnv replaces the fixture's nullptr value for this test only.
  ScopedEnv root("ZENTAK_ROOT", tiny_.root().c_str());
  auto const options = std::make_shared<qor::Options>();
  LogCapture log;
  auto const engine = std::make_shared<qor::Engine>(options);

  std::string const dapset = canonical_text(tiny_.dapset());
  std::string const zentak = (fs::path(dapset) / "zentak").string();
  EXPECT_EQ(options->get("root_path"), tiny_.root().string());
  // The caller's own options object now holds the filled-in values. For example, "dapset" becomes
  // the canonical dapset, then ':', then its zentak subfolder.
  EXPECT_EQ(options->get("dapset"), dapset + ":" + zentak);
  EXPECT_EQ(engine->root_path(), tiny_.root().string());
  EXPECT_EQ(engine->dapset_paths(), (std::vector<std::string>{dapset, zentak}));
  EXPECT_EQ(log.count(kInfo, "DAPSET_PATH:[" + dapset + "]"), 1);
  EXPECT_EQ(log.count(kInfo, "DAPSET_PATH:[" + zentak + "]"), 1);
  // The root has a "lib" folder, which becomes the plugin folder.
  EXPECT_EQ(engine->plugin_folder(), (tiny_.root() / "lib").string());
  EXPECT_EQ(engine->domain_store()->name, "Engine");
  EXPECT_TRUE(engine->domain_store()->facades.empty());
  ASSERT_NE(engine->resource_management(), nullptr);

  // Null options are completed like empty ones.
  qor::Engine const without_options(nullptr);
  EXPECT_EQ(without_options.options()->get("dapset"), dapset + ":" + zentak);
}

TEST_F(EngineTest, OnlyFoldersEndingInDapsetGetAZentakSubfolder) {
  auto const options = tiny_.options();
  options->add("dapset", tiny_.dapset().string() + ":" + tiny_.other().string());
  LogCapture log;
  qor::Engine const engine(options);

  std::string const dapset = canonical_text(tiny_.dapset());
  std::string const other = canonical_text(tiny_.other());
  std::string const zentak = (fs::path(dapset) / "zentak").string();
  // Only the folder named dapset gains a zentak subfolder, and it is appended after every given
  // folder: dapset, other, zentak.
  EXPECT_EQ(engine.dapset_paths(), (std::vector<std::string>{dapset, other, zentak}));
  EXPECT_EQ(options->get("dapset"), dapset + ":" + other + ":" + zentak);
  std::vector<std::string> folder_lines;
  for (std::string const& text : log.texts(kInfo)) {
    // rfind with position 0 only matches at the start, so this keeps the lines that begin with the
    // prefix.
    if (text.rfind("DAPSET_PATH:[", 0) == 0) folder_lines.push_back(text);
  }
  EXPECT_EQ(folder_lines, (std::vector<std::string>{"DAPSET_PATH:[" + dapset + "]",
                                                    "DAPSET_PATH:[" + other + "]",
                                                    "DAPSET_PATH:[" + zentak + "]"}));
}

TEST_F(EngineTest, ResourceFoldersAreMadeCanonical) {
  auto const options = tiny_.options();
  // A path through lib/.. still yields the canonical dapset folder.
  options->add("dapset", (tiny_.root() / "lib" / ".." / "dapset").string());
  qor::Engine const engine(options);
  EXPECT_EQ(engine.dapset_paths().front(), canonical_text(tiny_.dapset()));
}

TEST_F(EngineTest, PathErrorsLeaveTheConstructor) {
  std::string const missing = (tiny_.tmp() / "nowhere").string();
  auto const options = std::make_shared<qor::Options>();
  options->add("root_path", missing);
  try {
    qor::Engine const engine(options);
    ADD_FAILURE() << "no exception";
  } catch (qor::Exception const& error) {
    // A root_path that does not exist makes the constructor throw qor::Exception with this text.
    EXPECT_EQ(std::string(error.what()),
              "kvo root path option is not valid path [" + missing + "]");
  }
}

TEST_F(EngineTest, EmptyDapsetGivesNoFolders) {
  auto const options = tiny_.options();
  // An empty dapset gives no folders and no zentak subfolder, and the option stays empty.
  options->add("dapset", "");
  qor::Engine const engine(options);
  EXPECT_TRUE(engine.dapset_paths().empty());
  EXPECT_EQ(options->get("dapset"), "");
}

TEST_F(EngineTest, PropertyReturnsSetOptionsAndRefusesOthers) {
  auto const options = tiny_.options();
  options->add("empty", "");
  options->add("answer", "42");
  qor::Engine const engine(options);
  EXPECT_EQ(engine.property("answer"), "42");
  // "empty" is set but holds an empty value, and it is refused just like an unset key or an empty
  // key.
  for (std::string const key : {"x", "empty", ""}) {
    try {
      engine.property(key);
      ADD_FAILURE() << "no exception for " << key;
    } catch (qor::Exception const& error) {
      EXPECT_EQ(std::string(error.what()), "Unkown attribute. [" + key + "] ");
    }
  }
}

TEST_F(EngineTest, RegexComesFromTheEnginesOwnCache) {
  qor::Engine engine(tiny_.options());
  qor::Regex const first = engine.get_regex("a+b");
  // The second lookup of the same pattern compares equal to the first.
  EXPECT_EQ(first, engine.get_regex("a+b"));
  EXPECT_TRUE(first.regex_match("aab"));
  EXPECT_FALSE(first.regex_match("AAB"));
  // A pattern that does not compile throws std::runtime_error.
  EXPECT_THROW(engine.get_regex("("), std::runtime_error);
}

TEST_F(EngineTest, PluginFolder) {
  // With the root's lib folder removed, only ZENTAK_PLUGIN_DIR can supply a plugin folder.
  fs::remove_all(tiny_.lib());
  {
    // Without the root's "lib" folder the folder stays unset.
    qor::Engine const engine(tiny_.options());
    EXPECT_EQ(engine.plugin_folder(), "");
  }
  {
    ScopedEnv dir("ZENTAK_PLUGIN_DIR", tiny_.other().c_str());
    qor::Engine const engine(tiny_.options());
    EXPECT_EQ(engine.plugin_folder(), tiny_.other().string());
    // An existing folder wins over the environment.
    engine.check_plugin_folder(tiny_.dapset().string());
    EXPECT_EQ(engine.plugin_folder(), tiny_.dapset().string());
  }
}

TEST_F(EngineTest, ReleaseDomainsEmptiesTheStoreOnly) {
  qor::Engine engine(tiny_.options());
  // A null facade in the store does not stop release_domains from emptying it.
  engine.domain_store()->facades["a"] = nullptr;
  engine.release_domains();
  EXPECT_TRUE(engine.domain_store()->facades.empty());
}

TEST_F(EngineTest, DestructionReleasesEveryPluginOnce) {
  auto const plugin = std::make_shared<zentak_test::TestPlugin>();
  auto const other = std::make_shared<zentak_test::TestPlugin>();
  {
    auto const engine = std::make_shared<qor::Engine>(tiny_.options());
    // A plugin under its own name and the alias "python" is told once.
    engine->get_plugins()->plugins["_zentak_plugin"] = plugin;
    engine->get_plugins()->plugins["python"] = plugin;
    engine->get_plugins_ptr()->plugins["other"] = other;
    EXPECT_EQ(plugin->releases, 0);
  }
  EXPECT_EQ(plugin->releases, 1);
  EXPECT_EQ(other->releases, 1);
}

TEST_F(EngineTest, APluginErrorDuringDestructionIsLoggedNotThrown) {
  auto const plugin = std::make_shared<zentak_test::TestPlugin>();
  // A plugin that reports an error while being released has its message logged at error level, and
  // the engine's destruction still finishes.
  plugin->error_code = 3;
  plugin->error_message = "plugin broke";
  LogCapture log;
  {
    auto const engine = std::make_shared<qor::Engine>(tiny_.options());
    engine->get_plugins()->plugins["p"] = plugin;
  }
  EXPECT_EQ(plugin->releases, 1);
  EXPECT_THAT(log.texts(qor::wlog::kError),
              ::testing::Contains(::testing::HasSubstr("plugin broke")));
}

}  // namespace
