// Entity instances: the mentions of one entity in a document (John Smith,
// later Smith) linked to one shared attribute set.

#ifndef ZENTAK_ENTITIES_INSTANCES_H_
#define ZENTAK_ENTITIES_INSTANCES_H_

#include <memory>

namespace qor {

class Blackboard;
class Concept;
class EngineInterface;
class IOptions;

namespace instances {

class Instance;

// A store of instances, within one document or across documents.
class IStore {
 public:
  virtual ~IStore();

  // The instance that `concept` mentions, or null when the store has none
  // for it. This base store has none.
  virtual std::shared_ptr<Instance> get_instance(Blackboard& blackboard, Concept const* concept);
};

// The instance pass that follows a domain's "instances" cluster. Links no
// mentions yet: it leaves the document as it is.
void apply(Blackboard* blackboard);

namespace short_term {

// The instances within one document.
class Store : public IStore {
 public:
  ~Store() override;
};

// A new, empty store for the document.
std::shared_ptr<Store> create_store(Blackboard& blackboard);

}  // namespace short_term

namespace long_term {

// The instances across the documents of one analyzer. It keeps nothing yet.
class Store : public IStore {
 public:
  ~Store() override;
};

// A new, empty store for an analyzer of `engine` with the analyzer
// `options`.
std::shared_ptr<Store> create_store(std::shared_ptr<EngineInterface> const& engine,
                                    std::shared_ptr<IOptions> const& options);

}  // namespace long_term
}  // namespace instances
}  // namespace qor

#endif  // ZENTAK_ENTITIES_INSTANCES_H_
