// The plugins an engine has loaded, and the notices that every one of them
// receives about documents.

#ifndef ZENTAK_ENGINE_PLUGINS_H_
#define ZENTAK_ENGINE_PLUGINS_H_

#include <map>
#include <memory>
#include <string>

#include "zentak/api.h"
#include "zentak/plugin.h"

namespace qor {

class Blackboard;
class EngineInterface;

namespace plugins {

// The loaded plugins of one engine by name, in byte order of the names. One
// plugin may stand under two names: its own and the alias "python".
struct PluginCollection {
  std::map<std::string, std::shared_ptr<zentak::plugins::API>> plugins;
};

// Turns the error a plugin reported into the exception of its code:
// 1 qor::Exception, 2 and 3 std::runtime_error, 4 std::logic_error,
// 5 qor::JSONThrowException, each with the plugin's message. Any other code
// means success.
void throw_plugin_error(qor_exception const& error);

// Tells every loaded plugin of the engine but the entry "python" (an alias,
// so a plugin is told once) that a document is released, in name order. The
// first error a plugin reports ends the round with its exception.
void release_document(EngineInterface const& engine);

// The same for the document's engine; nothing before the document has one.
void release_document(Blackboard& blackboard);

}  // namespace plugins
}  // namespace qor

#endif  // ZENTAK_ENGINE_PLUGINS_H_
