// The pieces of the engine's domain registry that need no engine: placing a
// domain file in a collection, and deciding whether a cached domain must be
// loaded again.

#ifndef ZENTAK_ENGINE_DOMAIN_REGISTRY_H_
#define ZENTAK_ENGINE_DOMAIN_REGISTRY_H_

#include <memory>
#include <set>
#include <string>

#include "engine/domain_store.h"

namespace qor {

// Inserts (name, facade) right behind the last entry whose domain file is in
// `dependencies`, or first when none is; never behind the collection's last
// entry (the requested domain), so that one stays last.
void add_domain(DomainCollection& collection, std::string const& name,
                std::shared_ptr<DomainFacade> const& facade,
                std::set<std::string> const& dependencies);

// True when the cached `facade` of the requested `name` must be loaded
// again: it has no build time, its domain file is gone or is another version
// than the one it was loaded from (another file, modification time to the
// nanosecond or size: any replacement, older or newer), or `name` is a
// source folder whose ".zek" files directly inside are not those, in the
// same versions, that the facade's build read (one edited, added or
// removed). Takes no lock.
bool domains_need_to_be_recompiled(DomainFacade const& facade, std::string const& name);

}  // namespace qor

#endif  // ZENTAK_ENGINE_DOMAIN_REGISTRY_H_
