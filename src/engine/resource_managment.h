// The purge policy that bounds an engine's language and domain caches by
// count and age. It never runs by itself: the engine asks it to check when
// a language module is requested and when a domain collection is built.
//
// Until the policy is configured, it keeps its configuration text as given
// and purges nothing.

#ifndef ZENTAK_ENGINE_RESOURCE_MANAGMENT_H_
#define ZENTAK_ENGINE_RESOURCE_MANAGMENT_H_

#include <string>

namespace qor {

class Engine;

class ResourceManagment {
 public:
  // `engine` owns the policy (or outlives a temporary one); `config` is the
  // purge configuration as JSON text.
  ResourceManagment(Engine* engine, std::string config);

  // Purge the language cache / the domain store; with `check_interval` only
  // when the configured interval has passed. The caller holds the engine
  // mutex.
  void purge_languages(bool check_interval);
  void purge_domains(bool check_interval);

  std::string const& config() const { return config_; }

 private:
  Engine* engine_;
  std::string config_;
};

}  // namespace qor

#endif  // ZENTAK_ENGINE_RESOURCE_MANAGMENT_H_
