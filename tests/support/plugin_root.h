// A tiny installation whose plugin folder holds the test plugins
// (tests/plugins/), an engine on it, and the journal of a loaded test plugin.
// Needs ZENTAK_TINY_DAPSET (tiny_dapset.h) and the plugins built.

#ifndef ZENTAK_TESTS_SUPPORT_PLUGIN_ROOT_H_
#define ZENTAK_TESTS_SUPPORT_PLUGIN_ROOT_H_

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "support/scoped_env.h"
#include "support/tiny_dapset.h"

namespace zentak_test {

class PluginRoot {
 public:
  // With a null `key`, no further engine option.
  explicit PluginRoot(char const* key = nullptr, char const* value = "") {
    auto engine_options = tiny_.options();
    if (key != nullptr) engine_options->add(key, value);
    engine = std::make_shared<qor::Engine>(engine_options);
  }

  TinyDapset const& tiny() const { return tiny_; }
  std::string plugin_file(std::string const& file_name) const {
    return (tiny_.lib() / file_name).string();
  }

  // Puts the file `from` at the plugin file `file_name` (in lib()) by
  // rename, as an installer does: a hard link of `from`, so that it stays
  // where it is and the very same file can be put at the name again.
  void put(std::string const& file_name, std::filesystem::path const& from) const {
    std::filesystem::path const staged = tiny_.lib() / (file_name + ".new");
    std::filesystem::create_hard_link(from, staged);
    std::filesystem::rename(staged, tiny_.lib() / file_name);
  }

  // Two builds kept in the scratch folder to be put at the name
  // testplug.so in turn: the test plugin, which is put there first, and
  // another plugin.
  struct Builds {
    std::filesystem::path testplug;
    std::filesystem::path other;
  };
  Builds put_testplug_with_another_build() const {
    Builds const builds{tiny_.tmp() / "testplug.so", tiny_.tmp() / "other.so"};
    std::filesystem::copy_file(plugin_file("testplug.so"), builds.testplug);
    std::filesystem::copy_file(plugin_file("_zentak_plugin.so"), builds.other);
    put("testplug.so", builds.testplug);
    return builds;
  }

  // Whether `plugin` is of a build of testplug.so (only that build defines
  // testplug_symbol); its library is asked for by the name the loader gave
  // it, which adds none.
  static bool is_testplug(zentak::plugins::API const* plugin) {
    Dl_info found{};
    if (plugin == nullptr || dladdr(plugin, &found) == 0 || found.dli_fname == nullptr) return false;
    void* const library = dlopen(found.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return false;
    bool const defines = dlsym(library, "testplug_symbol") != nullptr;
    dlclose(library);
    return defines;
  }

  // The journal of the loaded library `file_name` (in lib()), emptied when
  // `clear`; empty when the library is not loaded. Keeps the library loaded
  // from then on, so that the journal outlives the engine.
  std::vector<std::string> journal(std::string const& file_name = "testplug.so",
                                   bool clear = true) const {
    std::vector<std::string> lines;
    void* const library = dlopen(plugin_file(file_name).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return lines;
    using Journal = void (*)(std::vector<std::string>*, bool);
    auto const read = reinterpret_cast<Journal>(dlsym(library, "testplug_journal"));
    if (read != nullptr) read(&lines, clear);
    return lines;
  }

  // How many journal lines start with `prefix`.
  static long count(std::vector<std::string> const& lines, std::string const& prefix) {
    return std::count_if(lines.begin(), lines.end(), [&](std::string const& line) {
      return line.compare(0, prefix.size(), prefix) == 0;
    });
  }

  // The text the test plugin writes for a context.
  static std::string pointers(void const* blackboard, void const* sentence, void const* top,
                              void const* concept) {
    char text[128];
    std::snprintf(text, sizeof text, "%p %p %p %p", blackboard, sentence, top, concept);
    return text;
  }

 private:
  ScopedEnv root_{"ZENTAK_ROOT", nullptr};
  ScopedEnv dapset_{"ZENTAK_DAPSET", nullptr};
  ScopedEnv plugin_dir_{"ZENTAK_PLUGIN_DIR", nullptr};
  TinyDapset tiny_;

 public:
  std::shared_ptr<qor::Engine> engine;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_PLUGIN_ROOT_H_
