// What the engine describes of itself: its caches, options and version, and
// the languages its resource folders offer.

#include <nlohmann/json.hpp>

#include "domain/domain_facade.h"
#include "engine/engine.h"
#include "engine/language_listing.h"
#include "foundation/options.h"
#include "language/language_module.h"

namespace qor {

// Builds a JSON snapshot under the engine mutex: each cached language with the last access time
// its data holds, each domain in the engine's own store with its facade's last access, the options
// parsed back from their string form, and fixed type and version strings.
std::string Engine::info() const {
  std::lock_guard<std::mutex> const lock(get_mutex());
  nlohmann::json result = nlohmann::json::object();
  nlohmann::json& languages = result["languages"] = nlohmann::json::array();
  for (auto const& entry : language_cache_) {
    languages.push_back({{"name", entry.first},
                         {"last_access", entry.second->last_access.load(std::memory_order_acquire)}});
  }
  nlohmann::json& domains = result["domains"] = nlohmann::json::array();
  for (auto const& entry : domain_store_->facades) {
    domains.push_back({{"name", entry.first}, {"last_access", entry.second->last_access()}});
  }
  result["options"] = nlohmann::json::parse(options_->str());
  result["type"] = "release";
  result["sdk_version"] = "3.1.2";
  return result.dump();
}

// Merges into one object what collect_language_files reports for ".language" files in each
// resource folder, visited in their configured order.
std::string Engine::languages() const {
  std::lock_guard<std::mutex> const lock(get_mutex());
  nlohmann::json result = nlohmann::json::object();
  for (std::string const& folder : dapset_paths_) {
    collect_language_files(folder, ".language", result, false);
  }
  return result.dump();
}

}  // namespace qor
