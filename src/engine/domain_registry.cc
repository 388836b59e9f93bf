#include "engine/domain_registry.h"

#include <filesystem>

#include "domain/domain_facade.h"
#include "domain/source_versions.h"
#include "foundation/file_version.h"
#include "foundation/logging.h"

namespace qor {

namespace fs = std::filesystem;

DomainStore::Facades::iterator DomainStore::find(std::string const& key) {
  auto const own = facades.find(key);
  if (own != facades.end() || parent == nullptr) return own;
  auto const inherited = parent->find(key);
  return inherited != parent->facades.end() ? inherited : facades.end();
}

void add_domain(DomainCollection& collection, std::string const& name,
                std::shared_ptr<DomainFacade> const& facade,
                std::set<std::string> const& dependencies) {
  std::size_t const size = collection.size();
  std::size_t position = 0;
  for (std::string const& dependency : dependencies) {
    for (std::size_t i = position; i < size; ++i) {
      if (collection[i].second->get_sqlite_filename() != dependency) continue;
      if (i + 1 < size) position = i + 1;
      break;
    }
  }
  collection.insert(collection.begin() + static_cast<std::ptrdiff_t>(position), {name, facade});
}

bool domains_need_to_be_recompiled(DomainFacade const& facade, std::string const& name) {
  std::int64_t const built = facade.build_time();
  if (built == -1) return true;
  FileVersion const on_file = file_version(facade.get_sqlite_filename());
  if (!on_file.exists()) return true;
  wlog::log(wlog::kRuntime, wlog::kTrace, [&](std::ostream& out) {
    out << "timestamp: name=" << name << " on_file_ts=" << on_file.seconds
        << " > in_cache_ts=" << built;
  });
  // Whole seconds alone would keep serving a build replaced within the
  // second it was loaded in.
  if (on_file != facade.build_version()) return true;
  // Named by its domain file, as every dependency is, the name is the file
  // just seen unchanged, which was loaded as a domain file: no source
  // folder, and no second look at it.
  if (name == facade.get_sqlite_filename()) return false;

  std::error_code error;
  if (!fs::is_directory(name, error)) return false;
  // By version too: a source edited within the second of the build has no
  // later whole second; a source added or removed changes the build as well.
  return source_versions(name) != facade.source_versions();
}

}  // namespace qor
