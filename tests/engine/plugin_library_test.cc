// Plugin libraries as the dynamic loader holds them: one per file, known by
// a number of names that does not grow with the engines that load it; a file
// replaced is loaded anew; a plugin finds the libraries beside it.

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/plugins.h"
#include "engine/engine.h"
#include "foundation/file.h"
#include "support/plugin_root.h"
#include "support/scoped_env.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using zentak_test::PluginRoot;

// The library of the loaded `plugin`, held until dlclose: asked for by the
// name the loader gave it, which adds none.
void* library_of(zentak::plugins::API const* plugin) {
  Dl_info found{};
  if (plugin == nullptr || dladdr(plugin, &found) == 0 || found.dli_fname == nullptr) return nullptr;
  return dlopen(found.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

// How many names the dynamic loader knows `library` by, read from its own
// record of the library, which follows the public struct link_map with the
// record itself, its namespace and the list of names (glibc's layout); -1
// where the record does not have that shape.
long loader_names(void* library) {
  struct Names {
    char const* name;
    Names* next;
    int dont_free;
  };
  struct Record {
    link_map shown;
    link_map* real;
    Lmid_t space;
    Names* names;
  };
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return -1;
  Record const* const record = reinterpret_cast<Record const*>(map);
  if (record->real != map || record->space != LM_ID_BASE) return -1;
  long count = 0;
  for (Names const* at = record->names; at != nullptr; at = at->next) ++count;
  return count;
}

std::shared_ptr<qor::Engine> engine_on(PluginRoot const& root) {
  return std::make_shared<qor::Engine>(root.tiny().options());
}

TEST(PluginLibraryTest, EnginesMadeInARowAddNoNamesToTheLoadedLibrary) {
  PluginRoot root;
  auto const plugin = root.engine->get_plugin("testplug");
  ASSERT_NE(plugin, nullptr);
  void* const library = library_of(plugin.get());
  ASSERT_NE(library, nullptr);
  long const names = loader_names(library);
  if (names < 0) GTEST_SKIP() << "the loader's record of a library is not glibc's";
  for (int made = 0; made < 20; ++made) {
    EXPECT_EQ(engine_on(root)->get_plugin("testplug"), plugin);
  }
  EXPECT_EQ(loader_names(library), names);
  dlclose(library);
}

TEST(PluginLibraryTest, AFileReplacedByRenameIsLoadedAnewAndOnlyOnce) {
  PluginRoot root;
  std::string const file = root.plugin_file("testplug.so");
  auto const first = root.engine->get_plugin("testplug");
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(PluginRoot::is_testplug(first.get()));

  // Another build of the plugin, as an installer puts it in place.
  std::string const other = root.plugin_file("_zentak_plugin.so");
  std::string const staged = file + ".new";
  std::ofstream(staged, std::ios::binary) << qor::file::load(other.c_str());
  fs::rename(staged, file);

  auto const second = engine_on(root)->get_plugin("testplug");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_FALSE(PluginRoot::is_testplug(second.get()));
  void* const library = library_of(second.get());
  ASSERT_NE(library, nullptr);
  long const names = loader_names(library);
  EXPECT_EQ(engine_on(root)->get_plugin("testplug"), second);
  EXPECT_EQ(loader_names(library), names);
  // The engine that loaded the first file keeps it.
  EXPECT_EQ(root.engine->get_plugin("testplug"), first);
  dlclose(library);
}

// The plugin folder named two ways ("lib/" and "lib//"): each form of the
// path and file has a spelling of its own, never one that another file has.
TEST(PluginLibraryTest, APathOfAnotherFormNeverSharesTheSpellingOfAnotherFile) {
  PluginRoot root;
  PluginRoot::Builds const builds = root.put_testplug_with_another_build();
  fs::path const& testplug = builds.testplug;
  fs::path const& other = builds.other;
  std::vector<std::shared_ptr<qor::Engine>> engines;
  auto const plugin_of_a_new_engine = [&] {
    engines.push_back(engine_on(root));
    return engines.back()->get_plugin("testplug").get();
  };
  EXPECT_TRUE(PluginRoot::is_testplug(plugin_of_a_new_engine()));
  root.put("testplug.so", other);
  EXPECT_FALSE(PluginRoot::is_testplug(plugin_of_a_new_engine()));
  root.put("testplug.so", testplug);
  std::string const folder = root.tiny().lib().string() + "//";
  zentak_test::ScopedEnv dir("ZENTAK_PLUGIN_DIR", folder.c_str());
  zentak::plugins::API const* const through_other_form = plugin_of_a_new_engine();
  ASSERT_NE(through_other_form, nullptr);
  EXPECT_TRUE(PluginRoot::is_testplug(through_other_form));
}

// needs_helper.so finds libtesthelper.so beside itself through its run path
// "$ORIGIN"; without it, the error names the plugin and what it misses.
TEST(PluginLibraryTest, APluginFindsTheLibrariesBesideIt) {
  // A library loaded before serves every later plugin that needs it.
  if (void* const loaded = dlopen("libtesthelper.so", RTLD_NOW | RTLD_NOLOAD)) {
    dlclose(loaded);
    GTEST_SKIP() << "libtesthelper.so is loaded";
  }
  PluginRoot root;
  fs::path const helper = root.tiny().lib() / "libtesthelper.so";
  fs::path const away = root.tiny().tmp() / "libtesthelper.so";
  fs::rename(helper, away);
  try {
    root.engine->get_plugin("needs_helper");
    ADD_FAILURE() << "no exception";
  } catch (std::runtime_error const& error) {
    EXPECT_THAT(error.what(), StartsWith(root.plugin_file("needs_helper.so") + ": "));
    EXPECT_THAT(error.what(), HasSubstr("libtesthelper.so: cannot open shared object file"));
  }
  EXPECT_TRUE(root.engine->get_plugins()->plugins.empty());

  fs::rename(away, helper);
  EXPECT_NE(root.engine->get_plugin("needs_helper"), nullptr);
}

// Engines on many threads load the plugin of two installations (two paths,
// two files): each file is one library, and its names stay as they were.
TEST(PluginLibraryThreadsTest, EnginesOnManyThreadsShareOneLibraryPerFile) {
  PluginRoot const roots[2];
  std::shared_ptr<zentak::plugins::API> plugins[2];
  void* libraries[2];
  long names[2];
  for (int at = 0; at < 2; ++at) {
    plugins[at] = roots[at].engine->get_plugin("testplug");
    ASSERT_NE(plugins[at], nullptr);
    libraries[at] = library_of(plugins[at].get());
    ASSERT_NE(libraries[at], nullptr);
    names[at] = loader_names(libraries[at]);
  }
  EXPECT_NE(plugins[0], plugins[1]);

  constexpr int kThreads = 4;
  constexpr int kEngines = 10;
  std::vector<zentak::plugins::API*> seen(kThreads * kEngines, nullptr);
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      for (int made = 0; made < kEngines; ++made) {
        int const slot = thread * kEngines + made;
        seen[slot] = engine_on(roots[slot % 2])->get_plugin("testplug").get();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t slot = 0; slot < seen.size(); ++slot) {
    EXPECT_EQ(seen[slot], plugins[slot % 2].get()) << slot;
  }
  for (int at = 0; at < 2; ++at) {
    EXPECT_EQ(loader_names(libraries[at]), names[at]);
    dlclose(libraries[at]);
  }
}

// Engines made, run and released on threads while another thread puts one
// copy of a plugin and then another at its name, by rename, after each
// engine: libraries are loaded, looked at and unloaded (the plugin is one
// the loader unloads) on every thread at once. Each engine runs one of the
// two copies, or, where the file was replaced at each of its tries, fails
// with the error that says so.
TEST(PluginLibraryThreadsTest, EnginesComeAndGoWhileThePluginIsReplaced) {
  PluginRoot root;
  fs::path const copies[2] = {root.tiny().tmp() / "first.so", root.tiny().tmp() / "second.so"};
  for (fs::path const& copy : copies) fs::copy_file(root.plugin_file("unloadable.so"), copy);
  root.put("unloadable.so", copies[0]);
  constexpr int kThreads = 4;
  constexpr int kEngines = 25;
  std::atomic<int> made{0};
  std::thread renamer([&] {
    int seen = 0;
    for (int turn = 1; seen < kThreads * kEngines; ++turn) {
      while (made.load() == seen) std::this_thread::yield();
      seen = made.load();
      root.put("unloadable.so", copies[turn % 2]);
    }
  });
  std::vector<std::string> outcomes(kThreads * kEngines);
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      for (int at = thread * kEngines; at < (thread + 1) * kEngines; ++at) {
        try {
          auto const engine = engine_on(root);
          zentak::plugins::API* const plugin = engine->get_plugin("unloadable").get();
          qor_exception error{};
          char* const text = plugin == nullptr ? nullptr
                                               : plugin->call("m", "echo", {{1, "ran"}}, &error);
          outcomes[at] = text == nullptr ? "no text" : text;
          if (text != nullptr) plugin->release_string(text);
        } catch (std::runtime_error const& failure) {
          outcomes[at] = failure.what();
        }
        ++made;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  renamer.join();
  EXPECT_THAT(outcomes, ::testing::Contains("ran"));
  for (std::string const& outcome : outcomes) {
    EXPECT_THAT(outcome, ::testing::AnyOf("ran", HasSubstr("replaced while it was loaded")));
  }
}

}  // namespace
