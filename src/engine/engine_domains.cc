// The engine's domain registry: turning a requested domain into the
// collection of domain files its pipeline runs, with the store that caches
// them.

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/domain_facade.h"
#include "domain/domain_info_keys.h"
#include "domain/load_domain.h"
#include "domain/pipeline.h"
#include "engine/domain_registry.h"
#include "engine/engine.h"
#include "foundation/exception.h"
#include "foundation/logging.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// The "dependencies" value of the facade's ".dom_info", or null when there
// is none.
nlohmann::json const* listed_dependencies(DomainFacade const& facade) {
  if (facade.info == nullptr) return nullptr;
  auto const dom_info = facade.info->find(domain_info::kDomInfo);
  if (dom_info == facade.info->end() || !dom_info->is_object()) return nullptr;
  auto const dependencies = dom_info->find(domain_info::kDependencies);
  return dependencies == dom_info->end() ? nullptr : &*dependencies;
}

// The elements of a "dependencies" value in listed order: an array's
// elements, an object's member values, nothing for null, a lone value as
// itself.
std::vector<nlohmann::json const*> elements(nlohmann::json const& dependencies) {
  std::vector<nlohmann::json const*> result;
  if (dependencies.is_null()) return result;
  if (!dependencies.is_structured()) return {&dependencies};
  for (nlohmann::json const& element : dependencies) result.push_back(&element);
  return result;
}

void throw_missing_domain_file(std::string const& name) {
  throw Exception("Cannot find domain file " + name);
}

}  // namespace

DomainCollection Engine::get_domains(std::string const& name, bool cache) const {
  DomainCollection collection;
  get_domain_collection(collection, name, cache);
  return collection;
}

void Engine::get_domain_collection(DomainCollection& collection, std::string const& name,
                                   bool cache) const {
  wlog::log_runtime(wlog::kTrace, [&](std::ostream& out) {
    out << "[Domain] get_domain_collection " << name << "cache:" << (cache ? 1 : 0);
  });
  std::lock_guard<std::mutex> const lock(get_mutex());
  DomainStore& store = *domain_store_;
  auto const cached = store.find(name);
  bool const found = cached != store.facades.end();
  if (found && !domains_need_to_be_recompiled(*cached->second, name)) {
    wlog::log_runtime(wlog::kInfo, [&](std::ostream& out) {
      out << "[Domain] [" << store.name << "]: using cached : " << name;
    });
    std::shared_ptr<DomainFacade> const facade = cached->second;
    add_domain(collection, name, facade, {});
    load_domain_dependencies(facade, collection, domain_store_);
    facade->touch();
  } else {
    wlog::log_runtime(wlog::kInfo, [&](std::ostream& out) {
      out << "[Domain] [" << store.name << "]: " << (found ? "reload: " : "load : ") << name;
    });
    auto const facade = std::make_shared<DomainFacade>(name);
    if (!load_domain(*facade, dapset_paths_, name)) throw_missing_domain_file(name);
    add_domain(collection, name, facade, {});
    load_domain_dependencies(facade, collection, domain_store_);
    if (cache) {
      facade->touch();
      store.facades[name] = facade;
    }
  }
  check_domain_purge();
}

std::shared_ptr<DomainFacade> Engine::dependency_facade(DomainFacade const& parent,
                                                        std::string const& file,
                                                        DomainStore& store,
                                                        bool log_load) const {
  auto const stored = store.find(file);
  // A dependency rebuilt since it was stored is loaded again, as the
  // requested domain is.
  if (stored != store.facades.end() && !domains_need_to_be_recompiled(*stored->second, file)) {
    wlog::log_runtime(wlog::kTrace, [&](std::ostream& out) {
      out << "[Dependencies] "
          << " - from store:" << file;
    });
    return stored->second;
  }
  auto facade = std::make_shared<DomainFacade>(file);
  if (log_load) {
    wlog::log_runtime(wlog::kTrace, [&](std::ostream& out) {
      out << "[Dependencies] "
          << " - load_domain: " << file;
    });
  }
  // `file` is resolved already; the folder of the domain that needs it
  // leads the loader's folders, so a dependency given as a source folder is
  // built against that one.
  std::vector<std::string> folders{fs::path(parent.get_sqlite_filename()).parent_path().string()};
  folders.insert(folders.end(), dapset_paths_.begin(), dapset_paths_.end());
  if (!load_domain(*facade, folders, file)) throw_missing_domain_file(file);
  return facade;
}

void Engine::load_domain_dependencies(std::shared_ptr<DomainFacade> const& facade,
                                      DomainCollection& collection,
                                      std::shared_ptr<DomainStore> const& store) const {
  if (facade->info == nullptr) return;
  wlog::log_runtime(wlog::kTrace, [&](std::ostream& out) {
    out << "[Dependencies] " << "load_domain_dependencies " << facade->get_sqlite_filename();
  });
  nlohmann::json const* const dependencies = listed_dependencies(*facade);
  if (dependencies == nullptr) return;
  wlog::log_runtime(wlog::kTrace, [&](std::ostream& out) {
    out << "[Dependencies] " << "dom_info dependencies:" << dependencies->dump();
  });
  std::vector<nlohmann::json const*> const listed = elements(*dependencies);
  // Backwards, so that dependencies without a mutual order keep the listed
  // one: each goes in front of those placed before it.
  for (auto element = listed.rbegin(); element != listed.rend(); ++element) {
    std::string const file = get_domain_filename((*element)->get<std::string>());
    std::shared_ptr<DomainFacade> const dependency =
        dependency_facade(*facade, file, *store, true);
    bool const placed = std::any_of(collection.begin(), collection.end(), [&](auto const& entry) {
      return entry.second->get_sqlite_filename() == dependency->get_sqlite_filename();
    });
    if (placed) continue;
    store->facades[file] = dependency;
    std::set<std::string> needed;
    collect_dependencies(dependency, needed, store);
    add_domain(collection, file, dependency, needed);
    load_domain_dependencies(dependency, collection, store);
  }
}

void Engine::collect_dependencies(std::shared_ptr<DomainFacade> const& facade,
                                  std::set<std::string>& dependencies,
                                  std::shared_ptr<DomainStore> const& store) const {
  if (facade->info == nullptr || dependencies.count(facade->get_sqlite_filename()) != 0) return;
  gather_dependencies(*facade, dependencies, *store);
}

void Engine::gather_dependencies(DomainFacade const& facade, std::set<std::string>& dependencies,
                                 DomainStore& store) const {
  nlohmann::json const* const listed = listed_dependencies(facade);
  if (listed == nullptr) return;
  wlog::log_runtime(wlog::kTrace, [&](std::ostream& out) {
    out << "[Dependencies] " << "dom_info dependencies:" << listed->dump();
  });
  for (nlohmann::json const* element : elements(*listed)) {
    std::string const file = get_domain_filename(element->get<std::string>());
    std::shared_ptr<DomainFacade> const dependency = dependency_facade(facade, file, store, false);
    dependency->touch();
    if (dependencies.count(file) != 0) continue;
    store.facades[file] = dependency;
    dependency->touch();
    // The indirect dependencies too, so that a domain is placed behind all
    // it needs; each domain file is walked once, which ends cycles.
    if (dependencies.insert(dependency->get_sqlite_filename()).second) {
      gather_dependencies(*dependency, dependencies, store);
    }
  }
}

std::string Engine::get_domain_filename(std::string const& name) const {
  std::error_code error;
  if (fs::exists(fs::status(name, error))) return name;
  nlohmann::json const expansion = pipeline::expand2json(name, dapset_paths_, true, true, "");
  wlog::log_runtime(wlog::kTrace, [&](std::ostream& out) {
    out << "-- [PIPELINE][EXPANSION]:(" << name << ") -> " << expansion.dump();
  });
  // An empty expansion (an empty name) finds nothing either.
  if (expansion.empty() || expansion[0].contains("exception_msg")) {
    throw Exception("Domain file not found. " + name);
  }
  nlohmann::json const& entry = expansion[0];
  nlohmann::json const filename = entry.contains("filename") ? entry["filename"] : nullptr;
  return filename.get<std::string>();
}

bool Engine::release_domain_no_lock(std::string const& key) const {
  // Only the own map's entries can be removed; a parent's stay.
  auto const entry = domain_store_->facades.find(key);
  if (entry == domain_store_->facades.end()) return false;
  wlog::log_runtime(wlog::kDebug, [&](std::ostream& out) {
    out << "[Domain] "
        << "Purge domain" << key;
  });
  domain_store_->facades.erase(entry);
  return true;
}

}  // namespace qor
