#include "engine/engine.h"

#include <filesystem>
#include <sstream>
#include <utility>

#include "afst/afst.h"
#include "document/plugin_calls.h"
#include "document/plugins.h"
#include "domain/sdk_paths.h"
#include "engine/engine_option_keys.h"
#include "engine/resource_managment.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "foundation/options.h"
#include "foundation/split_join.h"
#include "language/language_module.h"

namespace qor {
namespace {

// The normalised folders, then "<folder>/zentak" for each folder whose text
// ends with "dapset", in the same order.
std::vector<std::string> resource_folders(std::string const& dapset) {
  std::vector<std::string> folders = string::split_vector(dapset, ':');
  normalize_paths(folders);
  std::size_t const given = folders.size();
  for (std::size_t i = 0; i < given; ++i) {
    std::string const& folder = folders[i];
    static std::string const kSuffix = "dapset";
    if (folder.size() >= kSuffix.size() &&
        folder.compare(folder.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0) {
      folders.push_back((std::filesystem::path(folder) / "zentak").string());
    }
  }
  return folders;
}

}  // namespace

Engine::Engine(std::shared_ptr<IOptions> const& options)
    // Without options the engine completes a fresh object of its own.
    : options_(options != nullptr ? options : std::make_shared<Options>()),
      domain_store_(std::make_shared<DomainStore>("Engine")),
      plugins_(std::make_shared<plugins::PluginCollection>()) {
  wlog::set_environment_logger();
  fill_in_sdk_paths(options_);
  root_path_ = options_->get(engine_option::kRootPath);
  dapset_paths_ = resource_folders(options_->get(engine_option::kDapset));
  for (std::string const& folder : dapset_paths_) {
    wlog::log(wlog::kRuntime, wlog::kInfo,
              [&](std::ostream& out) { out << "DAPSET_PATH:[" << folder << "]"; });
  }
  options_->add(engine_option::kDapset, string::join(dapset_paths_, ":"));
  resource_management_ = std::make_shared<ResourceManagment>(
      this, options_->get(engine_option::kResourceManagerConfig, "{}"));
  if (options_->has(engine_option::kRootPath)) {
    wlog::log(wlog::kRuntime, wlog::kTrace, [&](std::ostream& out) {
      out << "[PLUGIN]:QOR root : [" << options_->get(engine_option::kRootPath) << "]";
    });
    std::filesystem::path const root = options_->get(engine_option::kRootPath);
    check_plugin_folder((root / "lib").string());
  } else {
    check_plugin_folder("plugins");
  }
}

Engine::~Engine() {
  try {
    plugins::release_document(*this);
  } catch (std::exception const& error) {
    // A destructor cannot pass the plugin's error on.
    wlog::log(wlog::kRuntime, wlog::kError, [&](std::ostream& out) {
      out << "[PLUGIN]:release_document failed while the engine ends: " << error.what();
    });
  }
}

plugins::PluginCollection* Engine::get_plugins() const { return plugins_.get(); }

std::shared_ptr<plugins::PluginCollection> Engine::get_plugins_ptr() const { return plugins_; }

void Engine::check_plugin_folder(std::string const& folder) const {
  if (char const* const from_environment = std::getenv("ZENTAK_PLUGIN_DIR")) {
    plugin_folder_ = from_environment;
  }
  std::error_code ignored;
  if (std::filesystem::exists(folder, ignored)) {
    plugin_folder_ = folder;
  } else {
    wlog::log(wlog::kRuntime, wlog::kTrace, [&](std::ostream& out) {
      out << "[PLUGIN]:cannot find plugin folder while loading: [" << folder << "]";
    });
  }
}

void Engine::release_domains() {
  std::lock_guard<std::mutex> const lock(get_mutex());
  domain_store_->facades.clear();
}

bool Engine::release_language(std::string const& key) {
  std::lock_guard<std::mutex> const lock(get_mutex());
  return release_language_no_lock(key);
}

bool Engine::release_domain(std::string const& name) {
  {
    std::lock_guard<std::mutex> const lock(get_mutex());
    if (release_domain_no_lock(name)) return true;
  }
  // A client names the domain as it loaded it; the store keys it by the
  // file that name resolved to. A name that resolves to no file can only
  // have been a key itself.
  std::string file;
  try {
    file = get_domain_filename(name);
  } catch (Exception const&) {
    return false;
  }
  if (file == name) return false;
  std::lock_guard<std::mutex> const lock(get_mutex());
  return release_domain_no_lock(file);
}

bool Engine::purge_domains(std::string const& config) {
  // Built before the lock: a bad configuration purges nothing.
  ResourceManagment policy(this, config);
  // The plugin layer takes its own mutex before the engine's, so the warm-up
  // runs before the engine mutex is held.
  warm_up_plugin(*this);
  std::lock_guard<std::mutex> const lock(get_mutex());
  policy.purge_languages(false);
  policy.purge_domains(false);
  return true;
}


std::string Engine::property(std::string const& key) const {
  std::string value = options_->get(key.c_str());
  if (value.empty()) {
    std::ostringstream message;
    message << "Unkown attribute. [" << key << "] ";
    throw Exception(message);
  }
  return value;
}

void Engine::check_language_purge() const {
  if (resource_management_ != nullptr) resource_management_->purge_languages(true);
}

void Engine::check_domain_purge() const {
  if (resource_management_ != nullptr) resource_management_->purge_domains(true);
}

Regex Engine::get_regex(std::string const& pattern) {
  return regex_factory_.make_regex(pattern, false);
}

}  // namespace qor
