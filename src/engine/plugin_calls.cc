/*
 * Routes rule calls to plugin functions. The URI is split into plugin, module and function names,
 * the plugin is looked up in the collection of the blackboard's engine, and its trigger operation
 * is called. The reply string belongs to the plugin, so it is copied and handed back through
 * release_string before any reported error is thrown. PluginHandler first stores the rule's
 * context in a thread-local slot, so get_match_context on the same thread returns it while the
 * plugin runs.
 */
#include "engine/plugin_calls.h"

#include <memory>

#include "document/blackboard.h"
#include "engine/engine_interface.h"
#include "engine/plugins.h"
#include "foundation/logging.h"
#include "foundation/split_join.h"

namespace qor {
namespace plugins {
namespace {

// One per thread, so calls running on other threads never see or overwrite this thread's context.
thread_local runtime::Context match_context;

std::shared_ptr<zentak::plugins::API> find_plugin(EngineInterface const* engine,
                                                  std::string const& name) {
  // A missing engine or collection gives null, which trigger logs as a plugin it cannot find.
  if (engine == nullptr) return nullptr;
  std::shared_ptr<PluginCollection> const collection = engine->get_plugins_ptr();
  if (collection == nullptr) return nullptr;
  auto const found = collection->plugins.find(name);
  return found != collection->plugins.end() ? found->second : nullptr;
}

}  // namespace

runtime::Context const& get_match_context() { return match_context; }

void set_match_context(runtime::Context const& context) {
  match_context.blackboard = context.blackboard;
  match_context.name = context.name;
  match_context.sentence = context.sentence;
  match_context.concept = context.concept;
  match_context.top_concept = context.top_concept;
}

std::string trigger(Blackboard& blackboard, std::string const& uri,
                    std::vector<zentak::plugins::DataObject> const& arguments) {
  if (!blackboard.allow_plugins()) return std::string();
  wlog::log(wlog::kRuntime, wlog::kDebug,
            [&](std::ostream& out) { out << "[PLUGIN]:call_function " << uri; });
  // For example, "::python::zentak.plugin::warmup" gives "python", "zentak.plugin" and "warmup";
  // "::python::warmup" gives only two parts and is refused.
  std::vector<std::string> const parts = string::split_vector(uri, ':', true);
  if (parts.size() != 3) {
    wlog::log(wlog::kRuntime, wlog::kError, [&](std::ostream& out) {
      out << "[PLUGIN]:Uri name does not match the plugin format call ::(.+)::(.+)::(.+) '" << uri
          << "'";
    });
    return std::string();
  }
  std::shared_ptr<zentak::plugins::API> const plugin = find_plugin(blackboard.engine(), parts[0]);
  if (plugin == nullptr) {
    wlog::log(wlog::kRuntime, wlog::kError, [&](std::ostream& out) {
      out << "Error cannot find plugin:" << parts[0] << " from annotation " << uri;
    });
    return std::string();
  }
  // Code 0 with an empty message, so throw_plugin_error returns quietly when the plugin reports
  // nothing.
  qor_exception error;
  error.code = 0;
  error.message[0] = '\0';
  char* const reply = plugin->trigger(parts[1].c_str(), parts[2].c_str(), arguments, &error);
  std::string result;
  if (reply == nullptr) {
    wlog::log(wlog::kRuntime, wlog::kDebug,
              [](std::ostream& out) { out << "[PLUGIN]:[RETURN]NULLPTR"; });
  } else {
    // The copy is taken before the text is handed back to the plugin, which owns it.
    result = reply;
    plugin->release_string(reply);
    wlog::log(wlog::kRuntime, wlog::kDebug,
              [&](std::ostream& out) { out << "[PLUGIN]:[RETURN][" << result << "]"; });
  }
  // Only after the reply is released, so a reported error does not leave the plugin's string
  // unreleased.
  throw_plugin_error(error);
  return result;
}

std::string PluginHandler::operator()(runtime::Context const& context) const {
  set_match_context(context);
  return trigger(*context.blackboard, context.name, {});
}

}  // namespace plugins
}  // namespace qor
