// Concept definitions of a domain: attributes that every concept of a name
// receives when it is added, and functions triggered by it (further
// concepts over its span, or rule functions with arguments of their own).

#ifndef ZENTAK_DOMAIN_CONCEPT_DEFINITION_H_
#define ZENTAK_DOMAIN_CONCEPT_DEFINITION_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/attributes.h"
#include "foundation/attribute_string.h"

namespace qor {

// One function triggered by a definition: a concept URI or a function name,
// with its arguments.
struct ZekFunctionPlaceHolder {
  // The pairs' texts lose their quotes (string::strip_quotes).
  ZekFunctionPlaceHolder(std::string uri, AttributeList const& pairs);

  std::string uri;
  Attributes attributes;
};

struct ConceptDefinition {
  // Texts as the definition gives them; a text f"..." is a formatted value.
  Attributes attributes;
  std::vector<ZekFunctionPlaceHolder> functions;
};

// The concepts that one rule namespace (or "last", after all namespaces)
// acts on once its rules have run.
struct NamespaceAction {
  std::set<std::string> concept_names;
};

// Takes every "scope" attribute out of the definitions and lists each
// concept under the namespace action of each of its scopes, by scope text.
std::map<std::string, NamespaceAction> dispatch_concept_definitions(
    std::map<std::string, ConceptDefinition>& definitions);

// The pairs with their texts stripped of quotes, as an attribute list.
Attributes convert_attributes(AttributeList const& pairs);
// Each pair of `list` in order as its key and the text of its value
// (to_string).
AttributeList convert_attributes(Attributes const& list);

}  // namespace qor

#endif  // ZENTAK_DOMAIN_CONCEPT_DEFINITION_H_
