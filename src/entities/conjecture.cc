#include "entities/conjecture.h"

#include "document/blackboard.h"
#include "document/concept_collector.h"

namespace qor {

std::shared_ptr<IAddConcept> create_conjecture_collector(Blackboard& blackboard) {
  return blackboard.collector;
}

void apply_conjecture(Blackboard&) {}

}  // namespace qor
