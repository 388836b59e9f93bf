#include "language/lookup_chain.h"

#include <sstream>

#include "foundation/exception.h"

namespace qor {
namespace core {

ILookup::~ILookup() = default;

std::shared_ptr<ILookup> MorphData::create(MorphDataDescriptor const& descriptor, Blackboard*) {
  // The transducer lookups are built here as they become available; a
  // descriptor must never yield a chain with a hole in it.
  std::ostringstream message;
  message << "no lookup of type " << descriptor.type << " is available";
  throw Exception(message);
}

}  // namespace core

core::LookupChain create_lookup_chain_from_descriptors(
    std::vector<core::MorphDataDescriptor> const& descriptors, Blackboard* blackboard) {
  core::LookupChain chain;
  chain.reserve(descriptors.size());
  for (auto const& descriptor : descriptors) {
    chain.push_back(core::MorphData::create(descriptor, blackboard));
  }
  return chain;
}

std::map<std::string, core::LookupChain> create_named_lookup_from_descriptors(
    std::map<std::string, std::vector<core::MorphDataDescriptor>> const& descriptors,
    Blackboard* blackboard) {
  std::map<std::string, core::LookupChain> chains;
  for (auto const& entry : descriptors) {
    chains.emplace(entry.first, create_lookup_chain_from_descriptors(entry.second, blackboard));
  }
  return chains;
}

}  // namespace qor
