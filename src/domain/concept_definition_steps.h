// Applying the current domain's concept definition to a concept that
// insertion has just added.

#ifndef ZENTAK_DOMAIN_CONCEPT_DEFINITION_STEPS_H_
#define ZENTAK_DOMAIN_CONCEPT_DEFINITION_STEPS_H_

#include <map>
#include <string>

#include "document/annotation.h"
#include "document/context.h"
#include "domain/concept_definition.h"

namespace qor {

class AddConceptToCollection;

// When `definitions` has the concept's URI: adds the definition's
// attributes (a text f"..." is a formatted value, resolved first and left
// out when it cannot be), then for each function of the definition, in
// order:
//   - "zek::push_att" and "zek::inherit" call the rule function with the
//     function's attributes as arguments ("zek::inherit" also gets "to" =
//     the concept's URI);
//   - any other URI adds a concept of that URI over the concept's span
//     through `collector`, with the function's attributes and no parent;
//     it gets its own definition applied in turn.
// `context` is the concept's call context; it keeps the function name and
// arguments set last. The definitions are only read.
void apply_concept_definitions(AddConceptToCollection& collector,
                               std::map<std::string, ConceptDefinition> const& definitions,
                               Concept* concept, runtime::Context& context);

}  // namespace qor

#endif  // ZENTAK_DOMAIN_CONCEPT_DEFINITION_STEPS_H_
