/*
 * Turns the error records that plugins fill in into C++ exceptions, and sends the document-release
 * notice to each plugin of an engine. Each call starts from a record with code 0, which
 * throw_plugin_error treats as success.
 */
#include "engine/plugins.h"

#include <cstring>
#include <stdexcept>

#include "document/blackboard.h"
#include "engine/engine_interface.h"
#include "foundation/exception.h"

namespace qor {
namespace plugins {

void throw_plugin_error(qor_exception const& error) {
  // The plugin may not have terminated its message.
  std::string const message(error.message, strnlen(error.message, sizeof error.message));
  switch (error.code) {
    case 1:
      throw Exception(message);
    case 2:
    case 3:
      throw std::runtime_error(message);
    case 4:
      throw std::logic_error(message);
    case 5:
      throw JSONThrowException(message);
    default:
      return;
  }
}

void release_document(EngineInterface const& engine) {
  std::shared_ptr<PluginCollection> const collection = engine.get_plugins_ptr();
  if (collection == nullptr) return;
  for (auto const& entry : collection->plugins) {
    // Entries without a plugin are skipped.
    if (entry.first == "python" || entry.second == nullptr) continue;
    qor_exception error;
    error.code = 0;
    error.message[0] = '\0';
    entry.second->release_document(&error);
    throw_plugin_error(error);
  }
}

void release_document(Blackboard& blackboard) {
  if (blackboard.engine() != nullptr) release_document(*blackboard.engine());
}

}  // namespace plugins
}  // namespace qor
