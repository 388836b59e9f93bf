#include "entities/instances.h"

namespace qor {
namespace instances {

IStore::~IStore() = default;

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
