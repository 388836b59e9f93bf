// The engine's side of plugin loading: finding a plugin by name in the
// plugin folder, loading its library and registering its object.

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>

#include "document/plugin_calls.h"
#include "document/plugins.h"
#include "engine/engine.h"
#include "engine/plugin_library.h"
#include "foundation/logging.h"
#include "foundation/options.h"
#include "zentak/exception.h"

namespace qor {
namespace {

void trace(std::string const& text) {
  wlog::log(wlog::kRuntime, wlog::kTrace, [&](std::ostream& out) { out << "[PLUGIN]:" << text; });
}

// The library's object "plugin", sharing ownership with the loaded library.
std::shared_ptr<zentak::plugins::API> open_library(std::string const& file) {
  return std::static_pointer_cast<zentak::plugins::API>(load_plugin_library(file, "plugin"));
}

// Lets a mutex that the caller holds go for the life of the object, and
// takes it again at its end, an exception's included.
class Unlocked {
 public:
  explicit Unlocked(std::mutex& mutex) : mutex_(mutex) { mutex_.unlock(); }
  ~Unlocked() { mutex_.lock(); }
  Unlocked(Unlocked const&) = delete;
  Unlocked& operator=(Unlocked const&) = delete;

 private:
  std::mutex& mutex_;
};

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
  // A link is an entry, a dangling one too: loading it says what it is.
  if (file.empty() || !fs::exists(fs::symlink_status(file, ignored))) {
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
  trace("!!! load_plugin basename:" + base_name + " name:" + file);
  auto& collection = plugins_->plugins;
  if (collection.count(base_name) != 0) return;
  trace("basename:" + base_name);
  trace("Shared Object File:" + file);
  try {
    // The library is loaded without the process-wide lock: a load held up
    // in the loader (a FIFO among the libraries a plugin needs) holds up
    // only its own call, and the engines whose plugin is loaded already go
    // on (plugin_library.h). Plugins are still initialised one at a time.
    std::shared_ptr<zentak::plugins::API> plugin;
    {
      Unlocked const unlocked(plugins::global_plugin_mutex);
      plugin = open_library(file);
    }
    std::lock_guard<std::mutex> const lock(get_mutex());
    // Another thread may have registered the plugin meanwhile.
    if (collection.count(base_name) != 0) return;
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
