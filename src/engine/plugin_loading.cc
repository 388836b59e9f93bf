// The engine's side of plugin loading: finding a plugin by name in the
// plugin folder, loading its library and registering its object.

#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "document/plugin_calls.h"
#include "document/plugins.h"
#include "engine/engine.h"
#include "foundation/logging.h"
#include "foundation/options.h"
#include "foundation/regular_file.h"
#include "zentak/exception.h"

namespace qor {
namespace {

void trace(std::string const& text) {
  wlog::log(wlog::kRuntime, wlog::kTrace, [&](std::ostream& out) { out << "[PLUGIN]:" << text; });
}

// A name of the open file `descriptor` for the dynamic loader, which the
// kernel reads as "/proc/self/fd/<descriptor>". The loader hands a library
// it holds to every later request of a name it was loaded or asked for
// under, and descriptor numbers are given out again once closed: each load
// gets a name of its own, the count of loads spelled in "./" and "/" steps
// that the kernel passes over.
std::string descriptor_path(int descriptor) {
  static std::atomic<std::uint64_t> loads{0};
  std::string path = "/proc/self/fd/";
  for (std::uint64_t count = ++loads; count != 0; count >>= 1) {
    path += (count & 1) != 0 ? "./" : "/";
  }
  return path + std::to_string(descriptor);
}

// The loader's message, naming `file` where it names the descriptor's path.
std::string loader_error(std::string const& loaded, std::string const& file) {
  char const* const text = dlerror();
  std::string message = text != nullptr ? text : "";
  for (std::size_t at = message.find(loaded); at != std::string::npos;
       at = message.find(loaded, at + file.size())) {
    message.replace(at, loaded.size(), file);
  }
  return message;
}

// The library's object "plugin", sharing ownership with the loaded library.
// Only a regular file is loaded (links followed), checked on the descriptor
// that the loader then maps: the loader would wait on a FIFO for good.
std::shared_ptr<zentak::plugins::API> open_library(std::string const& file) {
  std::error_code error;
  qor::file::RegularFile const opened =
      qor::file::RegularFile::open(file.c_str(), qor::file::RegularFile::kRead, error);
  if (!opened.is_open()) {
    throw std::runtime_error(file + ": cannot open shared object file: " + error.message());
  }
  std::string const loaded = descriptor_path(opened.descriptor());
  // Global visibility: plugins loaded later may use this one's symbols.
  void* const handle = dlopen(loaded.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (handle == nullptr) throw std::runtime_error(loader_error(loaded, file));
  std::shared_ptr<void> const library(handle, [](void* unloaded) { dlclose(unloaded); });
  void* const symbol = dlsym(handle, "plugin");
  if (symbol == nullptr) throw std::runtime_error(loader_error(loaded, file));
  return std::shared_ptr<zentak::plugins::API>(library, static_cast<zentak::plugins::API*>(symbol));
}

}  // namespace

std::shared_ptr<zentak::plugins::API> const& Engine::get_plugin(std::string const& name) const {
  namespace fs = std::filesystem;
  std::lock_guard<std::mutex> const lock(plugins::global_plugin_mutex);
  trace("get_plugin :" + name);
  auto& collection = plugins_->plugins;
  auto found = collection.find(name);
  if (found != collection.end()) {
    trace("found !! plugin :" + name);
    return found->second;
  }
  trace("check_plugin_folder :" + name);
  check_plugin_folder((fs::path(root_path_) / "lib").string());
  if (char const* const from_environment = std::getenv("ZENTAK_PLUGIN_DIR")) {
    plugin_folder_ = from_environment;
  }
  std::error_code ignored;
  if (!fs::exists(plugin_folder_, ignored)) {
    trace("cannot find plugin folder: " + plugin_folder_);
    return plugins::empty_plugin();
  }
  trace("exists :" + plugin_folder_);
  std::string const file = plugins::generate_plugin_filename(plugin_folder_, name);
  trace("file: " + file);
  if (file.empty() || !fs::exists(file, ignored)) {
    trace("cannot find plugin file: " + file);
    return plugins::empty_plugin();
  }
  std::string const file_name = fs::path(file).filename().string();
  trace("check: " + file_name);
  trace("loading: " + file);
  std::string const base_name = file_name.substr(0, file_name.find('.'));
  load_plugin(file, base_name);
  if (base_name != name) {
    // A file found for the name serves it, whatever its own base name.
    std::lock_guard<std::mutex> const engine_lock(get_mutex());
    auto const loaded = collection.find(base_name);
    if (loaded != collection.end()) collection.emplace(name, loaded->second);
  }
  found = collection.find(name);
  if (found != collection.end()) return found->second;
  wlog::log(wlog::kRuntime, wlog::kDebug,
            [&](std::ostream& out) { out << "[PLUGIN]:cannot load plugin: " << file; });
  return plugins::empty_plugin();
}

void Engine::load_plugin(std::string const& file, std::string const& base_name) const {
  std::lock_guard<std::mutex> const lock(get_mutex());
  trace("!!! load_plugin basename:" + base_name + " name:" + file);
  auto& collection = plugins_->plugins;
  if (collection.count(base_name) != 0) return;
  trace("basename:" + base_name);
  trace("Shared Object File:" + file);
  try {
    std::shared_ptr<zentak::plugins::API> const plugin = open_library(file);
    trace("Done Loading :" + file);
    trace(base_name + " correct signature = OK");
    qor_exception error;
    error.code = 0;
    error.message[0] = '\0';
    bool const ready = plugin->init(options_->str().c_str(), &error);
    zentak::common::handle_exception(error);
    if (!ready) return;
    trace(base_name + " Status = OK");
    collection.emplace(base_name, plugin);
    if (base_name == "_zentak_plugin") {
      trace("Alias: python=" + base_name);
      collection.emplace("python", plugin);
    }
  } catch (std::exception const& failure) {
    wlog::log(wlog::kRuntime, wlog::kError, [&](std::ostream& out) {
      out << "[PLUGIN]:Could not load " << file << ":" << failure.what();
    });
    throw;
  }
}

void Engine::init_plugins() { warm_up_plugin(*this); }

}  // namespace qor
