// What a domain run leaves behind on a document once its rules have run:
// intermediate concepts ("$" names) and concepts marked for removal go, and
// the concepts a pipeline exports are marked. Also the JSON form of a
// domain's namespace actions.

#ifndef ZENTAK_DOMAIN_DOMAIN_CLEANUP_H_
#define ZENTAK_DOMAIN_DOMAIN_CLEANUP_H_

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "domain/concept_definition.h"

namespace qor {

class Blackboard;
class OutputFilter;

// Intermediate concepts are rule results whose name begins with "$": each
// is marked for removal (state bit to_delete), no longer a parent of the
// concepts inside it, and taken off its end marker; a marker left closing
// nothing goes.
void remove_intermediate_concepts(Blackboard& blackboard);

// Drops deleted and removed parents from every concept's parents, then
// deletes the concepts marked for removal (deleted ones stay), taking each
// off its end marker and deleting a marker left closing nothing.
void purge_deleted_concepts(Blackboard& blackboard);

// Marks exported (state bit import) every concept, with a null filter, or
// every concept whose name the filter passes. Never clears the mark.
void mark_output_concepts_as_import(Blackboard& blackboard,
                                    std::shared_ptr<OutputFilter> const& filter);

// {"<namespace>": ["<concept>", ...], ...} in key order.
nlohmann::json to_json(std::map<std::string, NamespaceAction> const& actions);

}  // namespace qor

#endif  // ZENTAK_DOMAIN_DOMAIN_CLEANUP_H_
