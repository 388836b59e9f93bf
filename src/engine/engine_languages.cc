// The engine's language cache: resolving the option "language" to a
// configuration file, loading and caching its data, and dropping data whose
// file changed on disk.

#include <chrono>
#include <filesystem>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "domain/pipeline.h"
#include "domain/sdk_paths.h"
#include "engine/engine.h"
#include "engine/engine_option_keys.h"
#include "engine/language_loader.h"
#include "engine/resource_files.h"
#include "foundation/exception.h"
#include "foundation/file_version.h"
#include "foundation/logging.h"
#include "foundation/options.h"
#include "language/language_module.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// A filesystem error, such as denied permission, counts as absence here instead of throwing;
// is_file below treats errors the same way.
bool path_exists(fs::path const& path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

bool is_file(fs::path const& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

// Wall-clock seconds since the epoch, stored as the language data's last access time.
std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// Languages that may fall back to the "generic" module when no configuration file of their own is
// found; the set is built once, on first call.
std::set<std::string> const& generic_language_names() {
  static std::set<std::string> const names{
      "albanian",  "arabic",    "basque",    "bengali", "bosnian",    "bulgarian", "burmese",
      "catalan",   "chinese",   "croatian",  "czech",   "estonian",   "farsi",     "finnish",
      "georgian",  "greek",     "hebrew",    "hindi",   "hungarian",  "icelandic", "irish",
      "italian",   "japanese",  "lao",       "korean",  "indonesian", "latvian",   "lithuanian",
      "malayalam", "norwegian", "pashto",    "polish",  "romanian",   "serbian",   "slovac",
      "slovene",   "somali",    "tamil",     "telugu",  "thai",       "tibetan",   "turkish",
      "ukrainian", "urdu",      "vietnamese"};
  return names;
}

// Takes the engine mutex and delegates; the generic fallback recurses while holding this same
// lock, which is why the work lives in the no-lock variant.
std::shared_ptr<LanguageModule> Engine::get_language_module(
    std::shared_ptr<IOptions> const& options) const {
  std::lock_guard<std::mutex> const lock(get_mutex());
  return get_language_module_nolock(options);
}

std::shared_ptr<LanguageModule> Engine::get_language_module(std::string const& language) const {
  std::lock_guard<std::mutex> const lock(get_mutex());
  // Wraps a bare name as the options {"language": name}, so both entry points resolve a language
  // the same way.
  nlohmann::json const request = {{"language", language}};
  return get_language_module_nolock(convert_string_to_api_options(request.dump()));
}

std::shared_ptr<LanguageModule> Engine::get_language_module_nolock(
    std::shared_ptr<IOptions> const& options) const {
  std::string const value =
      options != nullptr ? options->get(engine_option::kLanguage) : std::string();
  std::string const project =
      options != nullptr ? options->get(engine_option::kProjectPath) : std::string();
  // Null options and an empty "language" both end here, so later code can rely on options being
  // set.
  if (value.empty()) throw Exception("Language has not been set.");
  wlog::log_runtime(wlog::kTrace,
                    [&](std::ostream& out) { out << "-- get_language_module:" << value; });
  wlog::log_runtime(wlog::kTrace,
                    [&](std::ostream& out) { out << "-- project path:" << fs::path(project); });

  auto module = std::make_shared<LanguageModule>();
  module->name = value;
  // An empty project folder adds nothing to the search (a name is looked
  // for as it stands first anyway) and must not claim every absolute path
  // for the display name.
  std::vector<fs::path> folders(dapset_paths_.begin(), dapset_paths_.end());
  if (!project.empty()) folders.emplace_back(project);
  for (fs::path const& folder : folders) {
    wlog::log_runtime(wlog::kTrace,
                      [&](std::ostream& out) { out << "-- data path:" << folder.string(); });
  }

  // The name handed to load_language_data; it becomes the relative config file when the expansion
  // finds a file.
  std::string working_name = value;
  fs::path config_path;
  // A value that already exists as a path is used as it stands; only otherwise is it expanded
  // against the resource folders.
  if (!path_exists(value)) {
    nlohmann::json const expansion = pipeline::expand2json(value, dapset_paths_, true, true, "");
    wlog::log_runtime(wlog::kTrace, [&](std::ostream& out) {
      out << "-- [PIPELINE][EXPANSION]:(" << value << ") -> " << expansion.dump();
    });
    // An empty expansion is read as an empty entry, so it counts as not found, as an entry
    // carrying "exception_msg" does.
    nlohmann::json const entry = expansion.empty() ? nlohmann::json::object() : expansion[0];
    bool const found = entry.contains("filename") && !entry.contains("exception_msg");
    // A language that has no configuration of its own falls back to the
    // generic one below, whatever the expansion says.
    if (!found && generic_language_names().count(value) == 0) {
      throw Exception("Language file not found. " + value);
    }
    if (found) config_path = entry["filename"].get<std::string>();
  }
  // Without a usable file from the expansion, "<value>.language" is searched in the folders; when
  // that gives an empty path the bare value becomes the key, e.g. "thai" stays "thai".
  if (!config_path.empty() && is_file(config_path)) {
    wlog::log_runtime(wlog::kTrace,
                      [&](std::ostream& out) { out << "- generate config: " << config_path; });
    module->config_file = relative_to_paths(config_path.string(), folders);
    working_name = module->config_file;
  } else {
    config_path = core::generate_filename(value + ".language", folders);
    if (config_path.empty()) config_path = value;
    module->config_file = relative_to_paths(config_path.string(), folders);
  }
  wlog::log_runtime(wlog::kTrace,
                    [&](std::ostream& out) { out << "- language: " << module->config_file; });
  wlog::log_runtime(wlog::kTrace,
                    [&](std::ostream& out) { out << "- config file: " << config_path.string(); });

  // The full config path is the cache key; checking it first drops a cached entry whose file
  // changed, so the lookup below loads it again.
  std::string const key = config_path.string();
  check_language_file(key);
  // The key matches a generic name only when the value fell through unchanged, e.g. "thai" with no
  // "thai.language" anywhere; the options are copied with "language" set to "generic" and resolved
  // again under the held lock.
  if (!path_exists(config_path)) {
    if (generic_language_names().count(key) != 0) {
      wlog::log_runtime(wlog::kDebug, [&](std::ostream& out) {
        out << "using generic language module." << options->str();
      });
      std::shared_ptr<IOptions> generic = convert_string_to_api_options(options->str());
      generic->add("language", "generic");
      return get_language_module_nolock(generic);
    }
    throw Exception("language config file missing for [" + value + "] :" + key);
  }

  wlog::log_runtime(wlog::kInfo, [&](std::ostream& out) { out << "[Language] Get: " << key; });
  // Loading happens only on a cache miss; an entry that load_language_data fails to produce is
  // reported by the lookup below.
  if (language_cache_.find(key) == language_cache_.end()) {
    language_cache_.emplace(key, load_language_data(*this, key, working_name, folders));
  }
  auto const cached = language_cache_.find(key);
  if (cached == language_cache_.end()) throw Exception("Could not load language:" + key);
  module->data = cached->second;
  // Stored with release ordering, matching the acquire load in info(), which reads it under the
  // same mutex.
  std::int64_t const now = now_seconds();
  module->data->last_access.store(now, std::memory_order_release);
  wlog::log_runtime(wlog::kTrace,
                    [&](std::ostream& out) { out << "[Language] Last access : " << now; });
  // Runs after the access stamp, so this entry counts as just used when the purge is checked.
  check_language_purge();
  return module;
}

// Does nothing for an uncached path; otherwise compares the file's current version with the
// config_version kept when it was loaded.
void Engine::check_language_file(std::string const& path) const {
  auto const cached = language_cache_.find(path);
  if (cached == language_cache_.end()) return;
  LanguageModuleData const& data = *cached->second;
  FileVersion const on_disk = file_version(path);
  std::int64_t const stored = data.last_write_time_stamp.load(std::memory_order_acquire);
  wlog::log_runtime(wlog::kDebug, [&](std::ostream& out) {
    out << "[Language]  language_data->last_write_time_stamp=" << stored
        << ", ondisk_timestamp=" << on_disk.seconds;
  });
  // By version: whole seconds would keep serving a file replaced within the
  // second it was read in. A file that is gone keeps its data.
  if (on_disk.exists() && on_disk != data.config_version) {
    wlog::log_runtime(wlog::kDebug, [&](std::ostream& out) {
      out << "[Language]  Newer version of " << data.timestamp_file;
    });
    // A copy: releasing frees the data that holds the name.
    std::string const key = data.timestamp_file;
    release_language_no_lock(key);
  }
}

// Returns whether an entry was removed; the caller must already hold the engine mutex, as the name
// says.
bool Engine::release_language_no_lock(std::string const& key) const {
  auto const cached = language_cache_.find(key);
  if (cached == language_cache_.end()) return false;
  wlog::log_runtime(wlog::kDebug,
                    [&](std::ostream& out) { out << "[Language] Release language: " << key; });
  language_cache_.erase(cached);
  return true;
}

}  // namespace qor
