// Entity fix-up: names of people, cities, companies and organisations are
// often missing from the dictionary, so their words carry guessed readings.
// Once the rules of a domain's "entities" cluster have found such a name,
// its words are proper nouns as they stand: the guesses are corrected so
// that later rules, later domains and the output see them that way.

#ifndef ZENTAK_ENTITIES_ENTITY_FIXUP_H_
#define ZENTAK_ENTITIES_ENTITY_FIXUP_H_

#include <set>
#include <string>

namespace qor {

class AnnotationCollection;

// The names of the concepts whose words are corrected: "City", "Company",
// "Organization", "Person".
std::set<std::string> const& entities_to_fix();

// For every live concept of those names, every token it covers (nested
// concepts' tokens included): a reading with the feature "guess" gets the
// token's literal as stem, the part of speech "Prop-Std" and no features;
// the readings after a corrected one in the same token lose their features.
// Readings before the first guess stay as they are.
void fix_entities(AnnotationCollection const& annotations);

}  // namespace qor

#endif  // ZENTAK_ENTITIES_ENTITY_FIXUP_H_
