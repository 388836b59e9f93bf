/*
 * Applies one concept definition to a freshly inserted concept. Its attributes go onto the
 * concept, with formatted texts resolved against the concept's context. Its functions then run in
 * order, either as rule functions through apply_function or as further insertions through the
 * collector. Those insertions re-enter the collector, so a chain of definitions is applied through
 * the same steps.
 */
#include "domain/concept_definition_steps.h"

#include <algorithm>

#include "domain/concept_collector.h"
#include "domain/formatted_attributes.h"
#include "foundation/string_utils.h"
#include "matching/rule_functions.h"

namespace qor {
namespace {

bool is_formatted_text(boost::any const& value) {
  return string::starts_with(to_string(value), "f\"");
}

// The definition's attributes with every text f"pattern" as a formatted
// value of the pattern.
Attributes with_formatted_values(Attributes const& definition) {
  Attributes list = definition;
  for (auto& pair : list) {
    if (!is_formatted_text(pair.second)) continue;
    std::string const& text = to_string(pair.second);
    // Without its f and its quotes.
    std::string pattern = text.size() >= 3 ? text.substr(2, text.size() - 3) : std::string();
    pair.second = AttributeFormatValue{std::move(pattern), std::string()};
  }
  return list;
}

void call_function(Blackboard& blackboard, runtime::Context& context, std::string const& name,
                   Attributes const& arguments) {
  // The shared context is overwritten on each call, so it keeps the name and arguments of the last
  // function run.
  context.name = name;
  context.arguments = convert_attributes(arguments);
  apply_function(blackboard, context);
}

}  // namespace

void apply_concept_definitions(AddConceptToCollection& collector,
                               std::map<std::string, ConceptDefinition> const& definitions,
                               Concept* concept, runtime::Context& context) {
  auto const found = definitions.find(concept->uri);
  if (found == definitions.end()) return;
  ConceptDefinition const& definition = found->second;
  Blackboard& blackboard = *context.blackboard;

  Attributes const& attributes = definition.attributes;
  // The list is copied and resolved only when some value is formatted; otherwise the definition's
  // attributes are added as they are.
  if (std::any_of(attributes.begin(), attributes.end(), [](Attributes::value_type const& pair) {
        return is_formatted_text(pair.second);
      })) {
    Attributes resolved = with_formatted_values(attributes);
    resolve_attributes(blackboard, resolved, context);
    for (auto const& pair : resolved)
      concept->add(pair.first, to_string(pair.second), kSharedIfAny);
  } else {
    concept->add(attributes, kSharedIfAny);
  }

  for (ZekFunctionPlaceHolder const& function : definition.functions) {
    if (function.uri == "zek::push_att") {
      call_function(blackboard, context, function.uri, function.attributes);
    } else if (function.uri == "zek::inherit") {
      // The definitions are const, so each inherit call works on its own copy with "to" added.
      Attributes arguments = function.attributes;
      arguments.add("to", concept->uri);
      call_function(blackboard, context, function.uri, arguments);
    } else {
      // The new concept spans from this concept to its end marker; a refused insertion returns
      // null, which is ignored here.
      collector(RawPtrIterator(concept), RawPtrIterator(concept->end_annotation), function.uri,
                function.attributes, nullptr);
    }
  }
}

}  // namespace qor
