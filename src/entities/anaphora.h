// Anaphora resolution: linking words that refer back (pronouns and the
// like) to the entity named earlier.

#ifndef ZENTAK_ENTITIES_ANAPHORA_H_
#define ZENTAK_ENTITIES_ANAPHORA_H_

namespace qor {

class Blackboard;

namespace anaphora {

// The resolution pass that follows a domain's "anaphora" cluster. Resolves
// nothing yet: it leaves the document as it is.
void apply(Blackboard* blackboard);

}  // namespace anaphora
}  // namespace qor

#endif  // ZENTAK_ENTITIES_ANAPHORA_H_
