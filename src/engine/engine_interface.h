// The engine as analyzers, documents, domains and plugins reach it: the
// registry and cache of everything loaded lazily (language modules,
// domains, transducers, plugins). Always held by std::shared_ptr.

#ifndef ZENTAK_ENGINE_ENGINE_INTERFACE_H_
#define ZENTAK_ENGINE_ENGINE_INTERFACE_H_

#include <memory>

namespace qor {

class IOptions;
class LanguageModule;

namespace plugins {
struct PluginCollection;
}  // namespace plugins

class Engine {
 public:
  virtual ~Engine();

  // The module of the language that `options` name, loaded and cached on
  // first use. Loading errors propagate.
  virtual std::shared_ptr<LanguageModule> get_language_module(
      std::shared_ptr<IOptions> const& options) const = 0;

  // The engine's loaded plugins, shared.
  virtual std::shared_ptr<plugins::PluginCollection> get_plugins_ptr() const = 0;
};

}  // namespace qor

#endif  // ZENTAK_ENGINE_ENGINE_INTERFACE_H_
