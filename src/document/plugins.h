// The plugins an engine has loaded, how their files are found, and the
// notices that every one of them receives about documents.

#ifndef ZENTAK_DOCUMENT_PLUGINS_H_
#define ZENTAK_DOCUMENT_PLUGINS_H_

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "zentak/api.h"
#include "zentak/plugin.h"

namespace qor {

class Blackboard;
class EngineInterface;

namespace plugins {

// Serialises plugin lookup, initialisation and registration for every
// engine of the process; a plugin's library is loaded without it. Always
// taken before an engine's mutex.
extern ZENTAK_EXPORT std::mutex global_plugin_mutex;

// The handle a lookup returns when there is no plugin; lives for the whole
// process.
std::shared_ptr<zentak::plugins::API> const& empty_plugin();

// The loaded plugins of one engine by name, in byte order of the names. One
// plugin may stand under two names (its own and an alias). Entries are added
// under global_plugin_mutex and the engine's mutex and never removed while
// the collection lives. A handle keeps its library loaded.
struct PluginCollection {
  PluginCollection() = default;
  // Sends shutdown once to every plugin object, in name order of its first
  // name; an error a plugin reports is logged and the round goes on.
  ~PluginCollection();
  PluginCollection(PluginCollection const&) = delete;
  PluginCollection& operator=(PluginCollection const&) = delete;

  std::map<std::string, std::shared_ptr<zentak::plugins::API>> plugins;
};

// The plugin file for `name` in `folder`: "<folder>/<stem>.so" when
// anything is at that name, a dangling link included (the stem is the name,
// "_zentak" for "python"), otherwise the last
// regular file in listing order named "<stem>_plugin...so", otherwise "".
// A folder that cannot be listed throws the file-system error.
std::string generate_plugin_filename(std::string const& folder, std::string const& name);

// Tells every loaded plugin of the engine but the entry "python" (an alias,
// so an aliased plugin is told once) that a document is released, in name
// order. The first error a plugin reports ends the round with its exception
// (zentak::common::handle_exception).
void release_document(EngineInterface const& engine);

// The same for the document's engine; nothing before the document has one.
// First forgets the calling thread's match context when it points into the
// document, so that no later call hands a plugin pointers into freed memory.
void release_document(Blackboard& blackboard);

// Hands the document property `key` = `value` to every loaded plugin of the
// document's engine in name order, aliases included (a plugin under two
// names hears it twice). The first error ends the round with its exception.
void set_document_property(Blackboard& blackboard, std::string const& key,
                           std::string const& value);

}  // namespace plugins
}  // namespace qor

#endif  // ZENTAK_DOCUMENT_PLUGINS_H_
