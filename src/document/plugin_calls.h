// Calling plugin functions. A plugin function is named by a URI of three
// parts, each introduced by "::": plugin, module and function
// ("::python::zentak.plugin::warmup"); the URI is split at every ":" and
// empty parts are dropped, so "python:mod:fn" names the same function as
// "::python::mod::fn". A plugin learns where in which document it was called
// from the calling thread's match context.
//
// Every call obtains the plugin through the engine's get_plugin (loading it
// on first use; loading errors pass through), copies the returned text and
// hands it back through release_string, then throws the error the plugin
// reported (zentak::common::handle_exception). An invalid URI or a missing
// plugin gives "" and a log line, no exception.

#ifndef ZENTAK_DOCUMENT_PLUGIN_CALLS_H_
#define ZENTAK_DOCUMENT_PLUGIN_CALLS_H_

#include <string>
#include <vector>

#include "document/context.h"
#include "zentak/plugin.h"

namespace qor {

class Blackboard;
class EngineInterface;

namespace plugins {

using Arguments = std::vector<zentak::plugins::DataObject>;
// One of the plugin's calling operations (open_document, close_document,
// call, trigger).
using Operation = char* (zentak::plugins::API::*)(char const*, char const*, Arguments const&,
                                                  qor_exception*) noexcept;

// The calling thread's match context: empty (all pointers null) until the
// thread stores one, then the last one stored. It never holds arguments.
runtime::Context const& get_match_context();
// Stores the blackboard, name, sentence, concept and top concept of
// `context` as the calling thread's match context.
void set_match_context(runtime::Context const& context);
// Empties the calling thread's match context when it points into
// `blackboard`, which is going away.
void forget_match_context(Blackboard const& blackboard);
// Hands the calling thread's match context to `plugin`.
void set_plugin_context(zentak::plugins::API& plugin);

// Calls `operation` of the plugin that `uri` names with the match context
// handed over first.
std::string call_function_context(EngineInterface const& engine, Operation operation,
                                  std::string const& uri, Arguments const& arguments);
std::string open_document(EngineInterface const& engine, std::string const& uri,
                          Arguments const& arguments);
std::string close_document(EngineInterface const& engine, std::string const& uri,
                           Arguments const& arguments);

// Calls the plugin's call operation, without handing the match context over.
// A missing plugin gives "" silently.
std::string call(EngineInterface const& engine, std::string const& uri, Arguments const& arguments);
std::string call(EngineInterface const& engine, std::string const& uri);

// call_function_context with the plugin's trigger operation on the
// document's engine; "" without a lookup when the document does not allow
// plugins.
std::string trigger(Blackboard& blackboard, std::string const& uri, Arguments const& arguments);

// The body of rule functions that name a plugin function: stores the
// context as the match context and triggers the function of the context's
// name without arguments.
struct PluginHandler {
  std::string operator()(runtime::Context const& context) const;
};

}  // namespace plugins

// Warms the "python" plugin up: calls "::python::zentak.plugin::warmup",
// loading the plugin first when needed; the reply is ignored.
void warm_up_plugin(EngineInterface const& engine);

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_PLUGIN_CALLS_H_
