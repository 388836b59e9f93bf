/*
 * Builds the parts of concept definitions. The placeholder constructor and the two
 * convert_attributes overloads move between attribute pairs and Attributes.
 * dispatch_concept_definitions turns scope attributes into concept sets per namespace, editing the
 * definitions in place.
 */
#include "domain/concept_definition.h"

#include "foundation/string_utils.h"

namespace qor {

ZekFunctionPlaceHolder::ZekFunctionPlaceHolder(std::string uri, AttributeList const& pairs)
    : uri(std::move(uri)), attributes(convert_attributes(pairs)) {}

std::map<std::string, NamespaceAction> dispatch_concept_definitions(
    std::map<std::string, ConceptDefinition>& definitions) {
  std::map<std::string, NamespaceAction> actions;
  for (auto& entry : definitions) {
    Attributes& attributes = entry.second.attributes;
    // erase returns the following position, so the loop advances only when nothing was erased; a
    // concept with scopes "a" and "last" is listed under both.
    for (auto pair = attributes.begin(); pair != attributes.end();) {
      if (pair->first != "scope") {
        ++pair;
        continue;
      }
      // operator[] creates an action the first time its scope text appears, and the set keeps one
      // entry per concept name.
      actions[to_string(pair->second)].concept_names.insert(entry.first);
      pair = attributes.erase(pair);
    }
  }
  return actions;
}

Attributes convert_attributes(AttributeList const& pairs) {
  Attributes list;
  for (auto const& pair : pairs) list.add(pair.first, string::strip_quotes(pair.second));
  return list;
}

AttributeList convert_attributes(Attributes const& list) {
  AttributeList pairs;
  pairs.reserve(list.size());
  for (auto const& pair : list) pairs.emplace_back(pair.first, to_string(pair.second));
  return pairs;
}

}  // namespace qor
