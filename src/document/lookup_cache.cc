#include "document/lookup_cache.h"

namespace qor {
namespace core {

ILookupCache::~ILookupCache() = default;

}  // namespace core

std::vector<std::string> const* LookupCache::lookup(std::string const& text) const {
  auto const found = results_.find(text);
  return found == results_.end() ? nullptr : &found->second;
}

void LookupCache::add(std::string const& text, std::vector<std::string> const& results) {
  results_.try_emplace(text, results);  // copies nothing when `text` is cached
}

void LookupCache::clear() { results_.clear(); }

}  // namespace qor
