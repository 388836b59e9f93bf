// The engine's cache of loaded domain files.

#ifndef ZENTAK_ENGINE_DOMAIN_STORE_H_
#define ZENTAK_ENGINE_DOMAIN_STORE_H_

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "document/domain_collection.h"

namespace qor {

class DomainFacade;

// Loaded domain files by name, in byte order of the names. Held by
// std::shared_ptr; the engine's store is named "Engine" and has no parent.
struct DomainStore {
  using Facades = std::map<std::string, std::shared_ptr<DomainFacade>>;

  explicit DomainStore(std::string name) : name(std::move(name)) {}

  // The entry of `key` in the own map, else the parent's entry, else the own
  // map's end.
  Facades::iterator find(std::string const& key);

  // Printed in the registry's log lines.
  std::string name;
  Facades facades;
  // Consulted when the own map lacks a name; none for the engine's store.
  std::shared_ptr<DomainStore> parent;
};

}  // namespace qor

#endif  // ZENTAK_ENGINE_DOMAIN_STORE_H_
