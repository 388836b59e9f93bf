// Calling plugin functions while a document is processed. A plugin function
// is named by a URI of three parts, each introduced by "::": plugin, module
// and function ("::python::zentak.plugin::warmup"). A plugin learns where in
// which document it was called from the calling thread's match context.

#ifndef ZENTAK_ENGINE_PLUGIN_CALLS_H_
#define ZENTAK_ENGINE_PLUGIN_CALLS_H_

#include <string>
#include <vector>

#include "matching/context.h"
#include "zentak/plugin.h"

namespace qor {

class Blackboard;

namespace plugins {

// The calling thread's match context: empty (all pointers null) until the
// thread stores one, then the last one stored. It never holds arguments.
runtime::Context const& get_match_context();
// Stores the blackboard, name, sentence, concept and top concept of
// `context` as the calling thread's match context.
void set_match_context(runtime::Context const& context);

// Calls the function that `uri` names through the plugin's trigger
// operation with `arguments` and returns a copy of the text it returns ("" for
// none). Returns "" without calling anything when the document does not
// allow plugins. A URI that is not made of three parts (split at ":", empty
// parts dropped) or a plugin that the document's engine has not loaded is
// logged as an error and gives "". An error the plugin reports is thrown
// (see throw_plugin_error) after its text has been handed back.
std::string trigger(Blackboard& blackboard, std::string const& uri,
                    std::vector<zentak::plugins::DataObject> const& arguments);

// The body of rule functions that name a plugin function: stores the
// context as the match context and triggers the function of the context's
// name without arguments.
struct PluginHandler {
  std::string operator()(runtime::Context const& context) const;
};

}  // namespace plugins
}  // namespace qor

#endif  // ZENTAK_ENGINE_PLUGIN_CALLS_H_
