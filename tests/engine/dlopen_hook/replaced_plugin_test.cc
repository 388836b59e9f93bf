// A plugin file replaced by rename between the check of the file at the
// plugin's name and the loader's own opening of it: the engine runs the file
// it checked, and an engine that checks that file later runs it too.

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/plugins.h"
#include "engine/engine.h"
#include "load_hook.h"
#include "support/plugin_root.h"

namespace {

namespace fs = std::filesystem;
using zentak_test::PluginRoot;

TEST(ReplacedPluginTest, EachEngineRunsTheFileAtTheNameWhenItChecked) {
  PluginRoot root;
  PluginRoot::Builds const builds = root.put_testplug_with_another_build();
  fs::path const& testplug = builds.testplug;
  fs::path const& other = builds.other;

  // Each engine keeps its plugin, so that the loader keeps every library.
  std::vector<std::shared_ptr<qor::Engine>> engines;
  auto const runs_testplug = [&] {
    engines.push_back(std::make_shared<qor::Engine>(root.tiny().options()));
    zentak::plugins::API const* const plugin = engines.back()->get_plugin("testplug").get();
    EXPECT_NE(plugin, nullptr);
    return PluginRoot::is_testplug(plugin);
  };

  // The other build takes the name once the engine has checked testplug.so:
  // the engine checks the name again and runs what it then finds.
  zentak_test::before_next_load("testplug.so", [&](char const*) {
    std::error_code ignored;
    fs::create_hard_link(other, root.tiny().lib() / "staged.so", ignored);
    fs::rename(root.tiny().lib() / "staged.so", root.plugin_file("testplug.so"), ignored);
  });
  EXPECT_FALSE(runs_testplug()) << "engine 1";
  root.put("testplug.so", testplug);
  EXPECT_TRUE(runs_testplug()) << "engine 2";
  root.put("testplug.so", other);
  EXPECT_FALSE(runs_testplug()) << "engine 3";
  root.put("testplug.so", testplug);
  EXPECT_TRUE(runs_testplug()) << "engine 4";
}

// A file that is replaced at every load, as often as the engine tries,
// fails the call with an error that names it; once it stays, it loads.
TEST(ReplacedPluginTest, AFileReplacedAtEveryLoadIsAnErrorThatNamesIt) {
  PluginRoot root;
  fs::path const builds[2] = {root.tiny().tmp() / "testplug.so", root.tiny().tmp() / "other.so"};
  fs::copy_file(root.plugin_file("testplug.so"), builds[0]);
  fs::copy_file(root.plugin_file("_zentak_plugin.so"), builds[1]);
  root.put("testplug.so", builds[0]);
  int loads = 0;
  std::function<void(char const*)> swap = [&](char const*) {
    std::error_code ignored;
    fs::path const staged = root.tiny().lib() / "staged.so";
    fs::create_hard_link(builds[++loads % 2], staged, ignored);
    fs::rename(staged, root.plugin_file("testplug.so"), ignored);
    zentak_test::before_next_load("testplug.so", swap);
  };
  zentak_test::before_next_load("testplug.so", swap);
  try {
    root.engine->get_plugin("testplug");
    ADD_FAILURE() << "no exception";
  } catch (std::runtime_error const& error) {
    EXPECT_THAT(error.what(), ::testing::StartsWith(root.plugin_file("testplug.so") + ": "));
  }
  zentak_test::before_next_load("", nullptr);
  EXPECT_GT(loads, 1);
  EXPECT_TRUE(root.engine->get_plugins()->plugins.empty());
  zentak::plugins::API const* const plugin = root.engine->get_plugin("testplug").get();
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(PluginRoot::is_testplug(plugin), loads % 2 == 0);
}

}  // namespace
