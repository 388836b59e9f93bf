// The engine behind every engine handle: made from the engine options, it
// finds the installation and its resource folders (sdk_paths.h) and then
// caches everything loaded on first use. See engine_interface.h for the
// operations; this header adds what only the engine itself offers.
//
// Created with `new` and handed to a std::shared_ptr by its creator.

#ifndef ZENTAK_ENGINE_ENGINE_H_
#define ZENTAK_ENGINE_ENGINE_H_

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "document/engine_interface.h"
#include "engine/domain_store.h"
#include "foundation/file_version.h"
#include "foundation/regex.h"

namespace qor {

struct LanguageModuleData;
class ResourceManagment;

// The languages that, without a configuration of their own, get the module
// of the language "generic" ("italian", "thai", ...; lower case English
// names).
std::set<std::string> const& generic_language_names();

class Engine : public EngineInterface, public std::enable_shared_from_this<Engine> {
 public:
  using LanguageCache = std::map<std::string, std::shared_ptr<LanguageModuleData>>;
  // A cached transducer and the version of the file it was read from.
  struct CachedAFst {
    std::shared_ptr<afst::AFst> afst;
    FileVersion version;
  };
  using AFstCache = std::map<std::string, CachedAFst>;

  // Completes `options` in place ("root_path" and "dapset", see
  // fill_in_sdk_paths; "dapset" is rewritten to the final folder list) and
  // shares them. The folder list is "dapset" split on ":", each entry made
  // canonical, followed by "<entry>/zentak" for every entry whose text ends
  // with "dapset". Path errors (qor::Exception, or the file-system error of
  // a folder that vanished) leave the constructor. Null options stand for
  // empty ones.
  explicit Engine(std::shared_ptr<IOptions> const& options);
  // Tells every loaded plugin that the engine's documents are released; a
  // plugin's error is logged, never thrown.
  ~Engine() override;

  Engine(Engine const&) = delete;
  Engine& operator=(Engine const&) = delete;

  std::shared_ptr<LanguageModule> get_language_module(
      std::shared_ptr<IOptions> const& options) const override;
  std::shared_ptr<LanguageModule> get_language_module(std::string const& language) const override;
  DomainCollection get_domains(std::string const& name, bool cache) const override;
  std::string get_domain_filename(std::string const& name) const override;
  plugins::PluginCollection* get_plugins() const override;
  std::shared_ptr<plugins::PluginCollection> get_plugins_ptr() const override;
  std::shared_ptr<zentak::plugins::API> const& get_plugin(std::string const& name) const override;
  void release_domains() override;
  bool release_language(std::string const& key) override;
  bool release_domain(std::string const& name) override;
  bool purge_domains(std::string const& config) override;
  void init_plugins() override;
  std::string property(std::string const& key) const override;
  std::string info() const override;
  std::string languages() const override;
  std::shared_ptr<afst::AFst> get_language_identifier_data() const override;
  void check_language_purge() const override;
  void check_language_file(std::string const& path) const override;
  void check_domain_purge() const override;
  Regex get_regex(std::string const& pattern) override;
  std::mutex& get_mutex() const override { return mutex_; }
  bool release_language_no_lock(std::string const& key) const override;
  bool release_domain_no_lock(std::string const& key) const override;

  // The transducer of the file `file_name` (the cache key, taken exactly as
  // given), loaded on first request and loaded again when the file's
  // modification time (whole seconds) is later than the cached one's. A
  // vanished file keeps being served from the cache. Errors of load_afst
  // (afst_file.h) propagate and leave the cache as it was. Caller holds the
  // mutex.
  std::shared_ptr<afst::AFst> get_afst(std::string const& file_name) const;

  // The unlocked worker of get_language_module. Caller holds the mutex.
  //
  // The option "language" names a ".language" file, or a language whose
  // file "<language>.language" (or the highest version for
  // "<language>@latest") lies in a resource folder or in the option
  // "project_path". The data is cached under the file's path and shared by
  // every module made from it; a file whose modification time moved forward
  // is loaded anew (modules handed out keep the old data). A language of
  // generic_language_names() without a file gets the module of "generic",
  // names included. Throws qor::Exception "Language has not been set.",
  // "Language file not found. <language>" and "language config file missing
  // for [<language>] :<path>", and the errors of load_language_data
  // (language_loader.h); nothing is cached after an error.
  std::shared_ptr<LanguageModule> get_language_module_nolock(
      std::shared_ptr<IOptions> const& options) const;
  // Fills `collection` for the domain `name`: its dependencies, direct and
  // indirect, each behind all it needs, then the domain itself. With
  // `cache` the domain is kept in the store (dependencies always are under
  // their file names); a cached domain whose file or source folder changed
  // is loaded again. Ends with the interval-checked domain purge. Locks.
  //
  // Throws qor::Exception "Cannot find domain file <name>" when a domain
  // file is missing, the errors of get_domain_filename for a dependency,
  // the JSON library's type error for a dependency that is not a string,
  // and the loader's errors. Facades stored before an error stay stored.
  void get_domain_collection(DomainCollection& collection, std::string const& name,
                             bool cache) const;
  // Adds the dependencies of `facade`, recursively, to `collection`, each
  // stored under its file name. Caller holds the mutex.
  void load_domain_dependencies(std::shared_ptr<DomainFacade> const& facade,
                                DomainCollection& collection,
                                std::shared_ptr<DomainStore> const& store) const;
  // Loads and stores the dependencies of `facade`, direct and indirect, and
  // adds their domain files to `dependencies`; nothing when the facade's own
  // file is already there. Caller holds the mutex.
  void collect_dependencies(std::shared_ptr<DomainFacade> const& facade,
                            std::set<std::string>& dependencies,
                            std::shared_ptr<DomainStore> const& store) const;
  // Loads the plugin library `file` and registers it as `base_name`. Called
  // with plugins::global_plugin_mutex held, which it lets go while the
  // library loads; the plugin is initialised and registered under it and
  // the engine's mutex.
  void load_plugin(std::string const& file, std::string const& base_name) const;
  // Sets the plugin folder: ZENTAK_PLUGIN_DIR when set, replaced by `folder`
  // when that exists; otherwise the folder stays and a trace line says so.
  void check_plugin_folder(std::string const& folder) const;

  // The installation root (option "root_path").
  std::string const& root_path() const { return root_path_; }
  // The resource folders, in search order.
  std::vector<std::string> const& dapset_paths() const { return dapset_paths_; }
  std::string const& plugin_folder() const { return plugin_folder_; }
  std::shared_ptr<IOptions> const& options() const { return options_; }
  // The caches, for the purge policy and the information output. Caller
  // holds the mutex.
  LanguageCache& language_cache() const { return language_cache_; }
  std::shared_ptr<DomainStore> const& domain_store() const { return domain_store_; }
  std::shared_ptr<ResourceManagment> const& resource_management() const {
    return resource_management_;
  }

 private:
  // The stored facade of the dependency file `file` (as get_domain_filename
  // resolved it) of `parent`, while domains_need_to_be_recompiled() says
  // it is current; else one loaded from `file` anew.
  std::shared_ptr<DomainFacade> dependency_facade(DomainFacade const& parent,
                                                  std::string const& file, DomainStore& store,
                                                  bool log_load) const;
  // collect_dependencies without its test of the facade's own file.
  void gather_dependencies(DomainFacade const& facade, std::set<std::string>& dependencies,
                           DomainStore& store) const;

  // Declaration order is destruction order in reverse; it follows the
  // engine's documented layout.
  mutable std::string plugin_folder_;
  std::string root_path_;
  std::vector<std::string> dapset_paths_;
  std::shared_ptr<IOptions> options_;
  mutable LanguageCache language_cache_;
  std::shared_ptr<DomainStore> domain_store_;
  mutable std::mutex mutex_;
  std::shared_ptr<plugins::PluginCollection> plugins_;
  mutable AFstCache afst_cache_;
  mutable std::shared_ptr<afst::AFst> lid_data_;
  RegexFactory regex_factory_;
  std::shared_ptr<ResourceManagment> resource_management_;
};

}  // namespace qor

#endif  // ZENTAK_ENGINE_ENGINE_H_
