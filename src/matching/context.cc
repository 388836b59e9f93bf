/*
 * Builds the call context handed to rule functions; `name` is the call concept's uri, or empty
 * when there is no call concept.
 */
#include "matching/context.h"

#include "document/annotation.h"

namespace qor {
namespace runtime {

Context::Context(Blackboard* blackboard, SentenceInfo* sentence, Concept* concept,
                 Concept* top_concept)
    : blackboard(blackboard),
      name(concept != nullptr ? concept->uri : std::string()),
      sentence(sentence),
      concept(concept),
      top_concept(top_concept) {}

}  // namespace runtime
}  // namespace qor
