/*
 * Checks how the engine finds plugin files, loads them, caches them under their names and shuts
 * them down, using a PluginRoot fixture that builds an engine over a tiny installation's plugin
 * folder. The test plugins keep a journal of the calls they receive, and the tests count init and
 * shutdown calls by reading it back. LogCapture collects log lines so the tests can check trace
 * and error texts. File naming is tested directly through generate_plugin_filename, and engine
 * lookup with ZENTAK_PLUGIN_DIR set through ScopedEnv.
 */
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/plugins.h"
#include "engine/engine.h"
#include "foundation/logging.h"
#include "support/log_capture.h"
#include "support/plugin_root.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "zentak/exception.h"
#include "zentak/plugin.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using zentak::plugins::API;
using zentak_test::PluginRoot;

// The byte offset of a virtual operation in the table: on this ABI a pointer
// to a virtual member holds 1 + that offset.
template <typename Member>
std::ptrdiff_t slot(Member member) {
  // The member pointer may be wider than one word; only its first sizeof(std::ptrdiff_t) bytes are
  // copied, and they hold the odd value 1 + offset.
  std::ptrdiff_t value;
  std::memcpy(&value, &member, sizeof value);
  // For example, a copied value of 9 gives offset 8, the second entry of the table.
  return value - 1;
}

// The offsets step by 8, one pointer-wide entry per operation, so this test fails if a virtual
// operation of API is inserted, removed or moved.
TEST(PluginInterfaceTest, OperationsHoldTheirSlots) {
  EXPECT_EQ(slot(&API::init), 0);
  EXPECT_EQ(slot(&API::open_document), 8);
  EXPECT_EQ(slot(&API::close_document), 16);
  EXPECT_EQ(slot(&API::call), 24);
  EXPECT_EQ(slot(&API::trigger), 32);
  EXPECT_EQ(slot(&API::release_document), 40);
  EXPECT_EQ(slot(&API::release_string), 48);
  EXPECT_EQ(slot(&API::shutdown), 56);
  EXPECT_EQ(slot(&API::set_plugin_context), 64);
  EXPECT_EQ(slot(&API::set_document_property), 72);
}

// The python plugin is one object registered under two keys, "_zentak_plugin" and "python", and
// its init runs only once.
TEST(PluginLoadingTest, PythonLoadsOnceUnderBothNames) {
  PluginRoot root;
  auto const& plugin = root.engine->get_plugin("python");
  ASSERT_NE(plugin, nullptr);
  auto const& entries = root.engine->get_plugins()->plugins;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries.at("_zentak_plugin"), plugin);
  EXPECT_EQ(entries.at("python"), plugin);
  auto const journal = root.journal("_zentak_plugin.so");
  ASSERT_EQ(PluginRoot::count(journal, "init "), 1);
  // The first journal line shows that init receives the engine's options in their string form.
  EXPECT_EQ(journal[0], "init " + root.engine->options()->str());

  // Later lookups find the entries without looking at the folder.
  fs::remove_all(root.tiny().lib());
  // The library folder is gone, so these lookups can only succeed from the cached entries, and
  // each one logs a single "found" trace line.
  zentak_test::LogCapture log;
  EXPECT_EQ(root.engine->get_plugin("python"), plugin);
  EXPECT_EQ(root.engine->get_plugin("_zentak_plugin"), plugin);
  EXPECT_EQ(log.count(qor::wlog::kTrace, "[PLUGIN]:found !! plugin :python"), 1);
  EXPECT_EQ(log.count(qor::wlog::kTrace, "[PLUGIN]:found !! plugin :_zentak_plugin"), 1);
  // No new journal lines means init was not called again by the cached lookups.
  EXPECT_THAT(root.journal("_zentak_plugin.so"), ::testing::IsEmpty());
}

// needs_testplug.so uses testplug_symbol and cannot load until testplug.so has put that symbol in
// the global scope, so the test is skipped if the symbol is already there.
TEST(PluginLoadingTest, LibrariesServeTheSymbolsOfLaterOnes) {
  // Libraries loaded by earlier tests of the process may stay loaded.
  if (dlsym(RTLD_DEFAULT, "testplug_symbol") != nullptr) GTEST_SKIP() << "testplug.so is loaded";
  PluginRoot root;
  std::string const needy = root.plugin_file("needs_testplug.so");
  {
    zentak_test::LogCapture log;
    // The failed load throws and logs exactly one error naming the file and the missing symbol.
    EXPECT_THROW(root.engine->get_plugin("needs_testplug"), std::runtime_error);
    auto const errors = log.texts(qor::wlog::kError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::StartsWith("[PLUGIN]:Could not load " + needy + ":"));
    EXPECT_THAT(errors[0], HasSubstr("testplug_symbol"));
  }
  // A load that fails registers nothing under any name.
  EXPECT_TRUE(root.engine->get_plugins()->plugins.empty());
  // Loading testplug first makes its symbol available, after which the same needy library loads.
  ASSERT_NE(root.engine->get_plugin("testplug"), nullptr);
  EXPECT_NE(root.engine->get_plugin("needs_testplug"), nullptr);
}

TEST(PluginFilesTest, NamesAndTheirFiles) {
  zentak_test::TempDir folder;
  for (char const* name : {"foo_plugin-a.so", "foo.so.1", "bar_plugin.so.1", "_zentak.so",
                           "_zentak_plugin.x.so", "baz_plugin.so"}) {
    // Each file holds a single byte: only the names and file types matter to the search.
    std::ofstream(folder.path() / name).put('x');
  }
  // A directory whose name looks like a plugin file must never be chosen.
  fs::create_directory(folder.path() / "dir_plugin.so");
  // The two dangling links differ in how they are reached: gone.so by its exact name,
  // lost_plugin.so only by listing the folder.
  fs::create_symlink(folder.path() / "nowhere", folder.path() / "gone.so");
  fs::create_symlink(folder.path() / "nowhere", folder.path() / "lost_plugin.so");
  std::string const at = folder.path().string();
  struct Case {
    char const* name;
    char const* file;
  } const cases[] = {
      {"foo", "foo_plugin-a.so"}, {"python", "_zentak.so"}, {"baz", "baz_plugin.so"},
      {"bar", ""},                {"dir", ""},              {"nope", ""},
      // A dangling link at the name is the file; one found by listing is no
      // regular file.
      {"gone", "gone.so"},        {"lost", ""},
  };
  // An empty expected string means no file was found. bar_plugin.so.1 does not end in .so, so
  // "bar" finds nothing, and "python" prefers _zentak.so over _zentak_plugin.x.so.
  for (Case const& c : cases) {
    std::string const expected = *c.file ? (folder.path() / c.file).string() : "";
    EXPECT_EQ(qor::plugins::generate_plugin_filename(at, c.name), expected) << c.name;
  }
  // Once _zentak.so is gone, "python" falls back to the listed _zentak_plugin.x.so.
  fs::remove(folder.path() / "_zentak.so");
  EXPECT_EQ(qor::plugins::generate_plugin_filename(at, "python"),
            (folder.path() / "_zentak_plugin.x.so").string());
}

TEST(PluginFilesTest, FoundFilesServeTheRequestedName) {
  PluginRoot root;
  zentak_test::TempDir other;
  // The links have the same name shapes as in NamesAndTheirFiles, but they point into the real
  // plugin folder so that they load.
  fs::create_symlink(root.plugin_file("testplug.so"), other.path() / "foo_plugin-a.so");
  fs::create_symlink(root.plugin_file("testplug.so"), other.path() / "bar.so.1");
  fs::create_symlink(root.plugin_file("_zentak_plugin.so"), other.path() / "_zentak.so");
  zentak_test::ScopedEnv dir("ZENTAK_PLUGIN_DIR", other.path().c_str());
  // The variable wins over the installation's own folder.
  EXPECT_EQ(root.engine->get_plugin("testplug"), nullptr);
  auto const& foo = root.engine->get_plugin("foo");
  ASSERT_NE(foo, nullptr);
  // The registration key is the stem of the file that was found, not the requested name "foo".
  EXPECT_EQ(root.engine->get_plugins()->plugins.at("foo_plugin-a"), foo);
  // bar.so.1 does not end in .so, so "bar" yields the empty plugin.
  EXPECT_EQ(root.engine->get_plugin("bar"), nullptr);
  auto const& python = root.engine->get_plugin("python");
  ASSERT_NE(python, nullptr);
  EXPECT_EQ(root.engine->get_plugins()->plugins.at("_zentak"), python);
}

// A missing file, or a missing folder named by the variable, gives nullptr instead of throwing.
TEST(PluginFilesTest, MissingFolderOrFileGivesTheEmptyPlugin) {
  PluginRoot root;
  EXPECT_EQ(root.engine->get_plugin("nope"), nullptr);
  zentak_test::ScopedEnv dir("ZENTAK_PLUGIN_DIR", (root.tiny().tmp() / "missing").c_str());
  EXPECT_EQ(root.engine->get_plugin("testplug"), nullptr);
  // Every miss returns a reference to the one shared empty_plugin object.
  EXPECT_EQ(&root.engine->get_plugin("testplug"), &qor::plugins::empty_plugin());
  EXPECT_TRUE(root.engine->get_plugins()->plugins.empty());
}

// Anything at the plugin's name but a regular file (or a link to one) is an
// error that names it: a dangling link too, unlike nothing at the name.
TEST(PluginFilesTest, ADanglingLinkAtTheNameIsAnErrorThatNamesIt) {
  PluginRoot root;
  std::string const file = root.plugin_file("testplug.so");
  fs::remove(file);
  // Something now exists at the exact plugin name but leads nowhere, which is an error rather than
  // a miss.
  fs::create_symlink(root.tiny().tmp() / "nowhere.so", file);
  try {
    root.engine->get_plugin("testplug");
    ADD_FAILURE() << "no exception";
  } catch (std::runtime_error const& error) {
    // The message starts with the path of the link followed by ": ".
    EXPECT_THAT(error.what(), ::testing::StartsWith(file + ": "));
  }
  EXPECT_TRUE(root.engine->get_plugins()->plugins.empty());
}

// The init error reaches the caller as the JsonException the plugin reported, and it is also
// logged with the file path.
TEST(PluginInitTest, ReportedErrorLeavesTheLookupAndRegistersNothing) {
  PluginRoot root("testplug_init", "error");
  zentak_test::LogCapture log;
  try {
    root.engine->get_plugin("testplug");
    FAIL() << "no exception";
  } catch (zentak::common::JsonException const& error) {
    EXPECT_STREQ(error.what(), "bad");
  }
  EXPECT_THAT(log.texts(qor::wlog::kError),
              ElementsAre("[PLUGIN]:Could not load " + root.plugin_file("testplug.so") + ":bad"));
  EXPECT_TRUE(root.engine->get_plugins()->plugins.empty());
}

TEST(PluginInitTest, DecliningPluginIsAskedAgainNextTime) {
  PluginRoot root("testplug_init", "false");
  // Dropping the handle may unload the library: keep it for its journal.
  void* const library = dlopen(root.plugin_file("testplug.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(library, nullptr);
  // A plugin whose init declines returns nullptr and is not cached, so the second lookup runs init
  // again, as the count of 2 shows.
  EXPECT_EQ(root.engine->get_plugin("testplug"), nullptr);
  EXPECT_TRUE(root.engine->get_plugins()->plugins.empty());
  EXPECT_EQ(root.engine->get_plugin("testplug"), nullptr);
  EXPECT_EQ(PluginRoot::count(root.journal(), "init "), 2);
  dlclose(library);
}

// The python plugin is registered under two names, yet shutdown runs once per plugin object.
// Shutdown errors are logged, not thrown out of the engine's destruction.
TEST(PluginShutdownTest, EachObjectOnceAndErrorsLogged) {
  PluginRoot root("testplug_shutdown", "error");
  ASSERT_NE(root.engine->get_plugin("python"), nullptr);
  ASSERT_NE(root.engine->get_plugin("testplug"), nullptr);
  // Reading the journals here keeps the init lines out of the reads made after the reset.
  root.journal("_zentak_plugin.so");
  root.journal("testplug.so");
  zentak_test::LogCapture log;
  // Destroying the engine is what triggers shutdown of every loaded plugin.
  root.engine.reset();
  EXPECT_EQ(PluginRoot::count(root.journal("_zentak_plugin.so"), "shutdown"), 1);
  EXPECT_EQ(PluginRoot::count(root.journal("testplug.so"), "shutdown"), 1);
  auto const errors = log.texts(qor::wlog::kError);
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                          [](std::string const& text) {
                            return text.find("cannot shut down") != std::string::npos;
                          }),
            2);
}

}  // namespace
