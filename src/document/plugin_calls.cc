/*
 * Routes calls to plugin functions named by a URI: split_uri yields plugin, module and function,
 * the engine supplies the plugin object, and invoke runs one of its operations with a fresh error
 * record, copies the reply and rethrows the reported error. PluginHandler and set_match_context
 * store a per-thread match context, which call_function_context hands to the plugin before each
 * trigger, open or close; call skips that step. forget_match_context has to run before a
 * blackboard is freed, so that the stored pointers never outlive it.
 */
#include "document/plugin_calls.h"

#include <memory>
#include <stdexcept>

#include "document/blackboard.h"
#include "document/engine_interface.h"
#include "foundation/logging.h"
#include "foundation/split_join.h"
#include "zentak/exception.h"

namespace qor {
namespace plugins {
namespace {

// One copy per thread, so documents matched on different threads never overwrite each other's
// context.
thread_local runtime::Context match_context;

constexpr char kPrefix[] = "[PLUGIN]:";

void debug(std::string const& text) {
  wlog::log(wlog::kRuntime, wlog::kDebug, [&](std::ostream& out) { out << text; });
}

void error(std::string const& text) {
  wlog::log(wlog::kRuntime, wlog::kError, [&](std::ostream& out) { out << text; });
}

void info_not_loaded(std::string const& uri) {
  wlog::log(wlog::kRuntime, wlog::kInfo, [&](std::ostream& out) {
    out << "Either plugin not loaded or uri name does not start with :: from annotation '" << uri
        << "'";
  });
}

// Plugin, module and function of `uri`; empty when the URI has no three
// parts (logged).
std::vector<std::string> split_uri(std::string const& uri) {
  // Example: "::python::zentak.plugin::warmup" gives "python", "zentak.plugin", "warmup";
  // "::a::b::c::d" gives four parts and is rejected below.
  std::vector<std::string> parts = string::split_vector(uri, ':', true);
  if (parts.size() == 3) return parts;
  error(std::string(kPrefix) +
        "Uri name does not match the plugin format call ::(.+)::(.+)::(.+) '" + uri + "'");
  return {};
}

// Every call starts from code 0 and an empty message, so no error of an earlier call can carry
// into this call's record.
qor_exception cleared_record() {
  qor_exception record;
  record.code = 0;
  record.message[0] = '\0';
  return record;
}

// Calls `operation` and turns the reply and the reported error into the
// result; the text goes back to the plugin before anything is thrown.
std::string invoke(zentak::plugins::API& plugin, Operation operation, std::string const& module,
                   std::string const& function, Arguments const& arguments, bool log_reply) {
  qor_exception record = cleared_record();
  // `operation` is a pointer to member, so one helper serves open_document, close_document, call
  // and trigger alike.
  char* const reply = (plugin.*operation)(module.c_str(), function.c_str(), arguments, &record);
  std::string result;
  // A null reply and an empty reply both give "" to the caller.
  if (reply == nullptr) {
    if (log_reply) debug(std::string(kPrefix) + "[RETURN]NULLPTR");
  } else {
    result = reply;
    if (log_reply) debug(std::string(kPrefix) + "[RETURN][" + result + "]");
    // The reply belongs to the plugin, so it goes back through release_string once copied, before
    // handle_exception can throw and skip the release.
    plugin.release_string(reply);
  }
  // Only when this returns normally does the caller get `result`; a reported error leaves as an
  // exception.
  zentak::common::handle_exception(record);
  return result;
}

}  // namespace

runtime::Context const& get_match_context() { return match_context; }

// Only these five fields are copied; any other member of the stored context keeps its previous
// value.
void set_match_context(runtime::Context const& context) {
  match_context.blackboard = context.blackboard;
  match_context.name = context.name;
  match_context.sentence = context.sentence;
  match_context.concept = context.concept;
  match_context.top_concept = context.top_concept;
}

void forget_match_context(Blackboard const& blackboard) {
  // Compared by address only; a context stored for another blackboard is kept.
  if (match_context.blackboard == &blackboard) match_context = runtime::Context();
}

void set_plugin_context(zentak::plugins::API& plugin) {
  // The PluginContext lives in this stack frame, so the pointer the plugin receives is valid only
  // until this function returns.
  zentak::plugins::PluginContext const context = {match_context.blackboard, match_context.sentence,
                                                  match_context.top_concept, match_context.concept};
  plugin.set_plugin_context(&context);
}

std::string call_function_context(EngineInterface const& engine, Operation operation,
                                  std::string const& uri, Arguments const& arguments) {
  debug(std::string(kPrefix) + "call_function " + uri);
  std::vector<std::string> const parts = split_uri(uri);
  // split_uri has already logged the invalid URI.
  if (parts.empty()) return std::string();
  try {
    // A missing plugin shows either as null or as std::out_of_range from get_plugin; both end in
    // "" and a log line.
    std::shared_ptr<zentak::plugins::API> const plugin = engine.get_plugin(parts[0]);
    if (plugin == nullptr) {
      error("Error cannot find plugin:" + parts[0] + " from annotation " + uri);
      return std::string();
    }
    debug(std::string(kPrefix) + "before set_plugin_context " + uri);
    set_plugin_context(*plugin);
    debug(std::string(kPrefix) + "afther set_plugin_context " + uri);
    // The reply is logged at debug level for trigger, open and close, unlike for call.
    return invoke(*plugin, operation, parts[1], parts[2], arguments, true);
  } catch (std::out_of_range const&) {
    info_not_loaded(uri);
    return std::string();
  }
}

std::string open_document(EngineInterface const& engine, std::string const& uri,
                          Arguments const& arguments) {
  return call_function_context(engine, &zentak::plugins::API::open_document, uri, arguments);
}

std::string close_document(EngineInterface const& engine, std::string const& uri,
                           Arguments const& arguments) {
  return call_function_context(engine, &zentak::plugins::API::close_document, uri, arguments);
}

std::string call(EngineInterface const& engine, std::string const& uri, Arguments const& arguments) {
  debug("call " + uri);
  std::vector<std::string> const parts = split_uri(uri);
  if (parts.empty()) return std::string();
  try {
    std::shared_ptr<zentak::plugins::API> const plugin = engine.get_plugin(parts[0]);
    // Unlike call_function_context, a null plugin is not logged here.
    if (plugin == nullptr) return std::string();
    return invoke(*plugin, &zentak::plugins::API::call, parts[1], parts[2], arguments, false);
  } catch (std::out_of_range const&) {
    // An out_of_range lookup is logged twice, once as an error and once as an info line.
    error("Error cannot find plugin:" + parts[0]);
    info_not_loaded(uri);
    return std::string();
  }
}

std::string call(EngineInterface const& engine, std::string const& uri) {
  return call(engine, uri, Arguments());
}

std::string trigger(Blackboard& blackboard, std::string const& uri, Arguments const& arguments) {
  // Both guards return before the URI is split or any plugin is looked up.
  if (!blackboard.allow_plugins()) return std::string();
  // Before an analyzer has taken the document there is no engine to ask.
  if (blackboard.engine() == nullptr) return std::string();
  return call_function_context(*blackboard.engine(), &zentak::plugins::API::trigger, uri,
                               arguments);
}

std::string PluginHandler::operator()(runtime::Context const& context) const {
  // Stored first, so set_plugin_context inside trigger hands this very context to the plugin;
  // context.name serves as the URI.
  set_match_context(context);
  return trigger(*context.blackboard, context.name, Arguments());
}

}  // namespace plugins

void warm_up_plugin(EngineInterface const& engine) {
  // Goes through call, so no match context is handed over and a null plugin stays silent.
  plugins::call(engine, "::python::zentak.plugin::warmup");
}

}  // namespace qor
