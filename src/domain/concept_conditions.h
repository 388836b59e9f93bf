// Conditions that rules put on the concepts they produce, tested once the
// concept is in the list: a part-of-speech pattern over its tokens ("pos")
// and mementos in force at its position ("_condition"). A concept that
// fails stays in the list, marked deleted.

#ifndef ZENTAK_DOMAIN_CONCEPT_CONDITIONS_H_
#define ZENTAK_DOMAIN_CONCEPT_CONDITIONS_H_

#include "document/annotation.h"

namespace qor {

class Blackboard;

// Tests the concept's "pos" values against the part-of-speech sequence of
// its tokens (get_pos_sequence, "DetAdjNn"), then removes them. A value
// (spaces removed) between slashes is a rule-language pattern that must
// match the whole sequence, any other value a literal that must equal it.
// True when the concept has no "pos" or one of its own values accepts;
// otherwise the concept is marked deleted. An invalid pattern throws (see
// RegexFilter).
bool apply_pos_filter(Concept* concept);

// Tests the concept's "_condition" values, each "key=value": the value must
// be in force for the key at the concept's begin offset in the document's
// memento store. The first condition that fails decides; a condition
// without "=" never holds, and without a memento store nothing holds. A
// failing concept is marked deleted. The conditions stay on the concept.
void apply_conditions(Blackboard& blackboard, Concept* concept);

}  // namespace qor

#endif  // ZENTAK_DOMAIN_CONCEPT_CONDITIONS_H_
