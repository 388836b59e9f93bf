#include "entities/instances.h"

#include "entities/instance.h"

namespace qor {
namespace instances {

IStore::~IStore() = default;

std::shared_ptr<Instance> IStore::get_instance(Blackboard&, Concept const*) { return nullptr; }

void apply(Blackboard*) {}

namespace short_term {

Store::~Store() = default;

std::shared_ptr<Store> create_store(Blackboard&) { return std::make_shared<Store>(); }

}  // namespace short_term

namespace long_term {

Store::~Store() = default;

std::shared_ptr<Store> create_store(std::shared_ptr<EngineInterface> const&,
                                    std::shared_ptr<IOptions> const&) {
  return std::make_shared<Store>();
}

}  // namespace long_term
}  // namespace instances
}  // namespace qor
