// Conjecture: lexicon entries learnt from the results of a domain's
// "conjecture" rules and looked up again over the document.

#ifndef ZENTAK_ENTITIES_CONJECTURE_H_
#define ZENTAK_ENTITIES_CONJECTURE_H_

#include <memory>

namespace qor {

class Blackboard;
class IAddConcept;

// The concept inserter of the "conjecture" clusters of a document. It learns
// nothing yet: it is the document's own concept collector, so conjecture
// rules insert their concepts as any rule does.
std::shared_ptr<IAddConcept> create_conjecture_collector(Blackboard& blackboard);

// Looks the learnt entries up over the document. There are none yet: it
// leaves the document as it is.
void apply_conjecture(Blackboard& blackboard);

}  // namespace qor

#endif  // ZENTAK_ENTITIES_CONJECTURE_H_
