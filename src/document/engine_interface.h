// The engine as analyzers, documents, domains and plugins reach it: the
// registry and cache of everything loaded lazily (language modules, domains,
// transducers, the language-identification model, plugins, compiled
// expressions). Always held by std::shared_ptr.
//
// The order of the virtual operations below is part of the interface: every
// implementation has the same slot order.
//
// Locking: the engine has one non-recursive mutex (get_mutex). Operations
// marked "locks" take it; those marked "caller holds the mutex" expect it to
// be held and never take it. No operation that holds it calls a locking
// operation of the same engine.

#ifndef ZENTAK_DOCUMENT_ENGINE_INTERFACE_H_
#define ZENTAK_DOCUMENT_ENGINE_INTERFACE_H_

#include <memory>
#include <mutex>
#include <string>

#include "document/domain_collection.h"

namespace zentak {
namespace plugins {
class API;
}  // namespace plugins
}  // namespace zentak

namespace qor {

class IOptions;
struct LanguageModule;
class Regex;

namespace afst {
class AFst;
}  // namespace afst

namespace plugins {
struct PluginCollection;
}  // namespace plugins

class EngineInterface {
 public:
  // The module of the language that the option "language" of `options`
  // names, loaded and cached on first use. Locks. Loading errors propagate.
  virtual std::shared_ptr<LanguageModule> get_language_module(
      std::shared_ptr<IOptions> const& options) const = 0;
  // The same for a language name or ".language" file. Locks.
  virtual std::shared_ptr<LanguageModule> get_language_module(
      std::string const& language) const = 0;

  // The domain files that a pipeline of the domain `name` runs, the
  // requested one last; `cache` keeps the requested domain in the engine's
  // store. Locks.
  virtual DomainCollection get_domains(std::string const& name, bool cache) const = 0;
  // The file of the domain `name`.
  virtual std::string get_domain_filename(std::string const& name) const = 0;

  // The engine's plugin collection, unshared and shared.
  virtual plugins::PluginCollection* get_plugins() const = 0;
  virtual std::shared_ptr<plugins::PluginCollection> get_plugins_ptr() const = 0;
  // The plugin registered as `name`, loaded on first use; an empty handle
  // when there is none. The reference stays valid for the engine's life.
  virtual std::shared_ptr<zentak::plugins::API> const& get_plugin(
      std::string const& name) const = 0;

  // Empties the domain store; domains in use stay alive. Locks.
  virtual void release_domains() = 0;
  // Drop the cached language module data under `key`; true when there was
  // one. Locks.
  virtual bool release_language(std::string const& key) = 0;
  // Drops the cached domain under the store key `name`, or else under the
  // file that `name` resolves to as get_domains() resolves it, so that the
  // name a domain was loaded by releases it; true when there was one. A name
  // that resolves to no file releases nothing. Locks.
  virtual bool release_domain(std::string const& name) = 0;
  // Purges the caches at once by the purge configuration `config` (JSON
  // text), leaving the engine's own purge policy alone. Returns true.
  virtual bool purge_domains(std::string const& config) = 0;
  // Warms the "python" plugin up.
  virtual void init_plugins() = 0;

  // The engine option `key`; throws qor::Exception
  // "Unkown attribute. [<key>] " when it is missing or empty.
  virtual std::string property(std::string const& key) const = 0;
  // The engine's information and its installed languages, as JSON. Lock.
  virtual std::string info() const = 0;
  virtual std::string languages() const = 0;

  // The language-identification model "lid.fst", loaded on first request
  // and kept. Locks. Throws qor::Exception
  // "Could not load language identification data. [lid.fst]" when no
  // candidate folder holds a readable one; a later request searches again.
  virtual std::shared_ptr<afst::AFst> get_language_identifier_data() const = 0;

  // Run the purge policy's interval-checked purges. Caller holds the mutex.
  virtual void check_language_purge() const = 0;
  // Drops the cached data of the ".language" file `path` when the file on
  // disk is newer. Caller holds the mutex.
  virtual void check_language_file(std::string const& path) const = 0;
  virtual void check_domain_purge() const = 0;

  // The engine's compiled expression of `pattern` (case-sensitive), compiled
  // on first request. Takes no lock: callers serialise first requests.
  virtual Regex get_regex(std::string const& pattern) = 0;

  virtual ~EngineInterface();

  // The one engine mutex.
  virtual std::mutex& get_mutex() const = 0;
  // release_language / release_domain without the lock. Caller holds the
  // mutex.
  virtual bool release_language_no_lock(std::string const& key) const = 0;
  virtual bool release_domain_no_lock(std::string const& key) const = 0;
};

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_ENGINE_INTERFACE_H_
