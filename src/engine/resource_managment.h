// The purge policy that bounds an engine's language cache and domain store
// by count and age. It never runs by itself: the engine asks it to check
// when a language module is requested and when a domain collection is
// built, and a check purges only once the configured interval has passed.
// Dropping an entry only drops the engine's reference; users keep theirs.
//
// The configuration is JSON text, every member optional:
//
//   {"languages": {"top": 3}, "domains": {"top": 10, "life_time": 3600},
//    "interval": 60}
//
// "top" keeps that many entries, the most recently used first; "life_time"
// drops entries unused for that many seconds or more; "interval" is the
// least number of seconds between two purges started by checks (without
// it checks never purge). Numbers are taken as 32-bit integers (fractions
// truncated, numbers beyond the range clamped to it, a boolean interval as
// 0 or 1); a negative "top" or "life_time" purges nothing. A section that is absent leaves its cache alone.
//
// The policy has no lock: every operation but the constructor runs under
// the engine mutex.

#ifndef ZENTAK_ENGINE_RESOURCE_MANAGMENT_H_
#define ZENTAK_ENGINE_RESOURCE_MANAGMENT_H_

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace qor {

class Engine;

class ResourceManagment {
 public:
  // `engine` owns the policy (or outlives a temporary one). Throws the JSON
  // library's parse error for text that is not JSON, its type error for an
  // "interval" that is neither number nor boolean, and qor::Exception
  //   "Unkown section [<key>] in purge info option:"
  //   "Unkown section in [<section>][<member>]  in purge info option:"
  //   "Purge [<section>][<member>] should be a integer."
  // for a top-level key, a section member or a limit that is not allowed;
  // a policy nested too deeply throws as qor::check_options_nesting().
  ResourceManagment(Engine* engine, std::string const& config);
  ~ResourceManagment();

  ResourceManagment(ResourceManagment const&) = delete;
  ResourceManagment& operator=(ResourceManagment const&) = delete;

  // Purge the language cache / the domain store, by size first, then by age;
  // with `check_interval` only when perform_interval_checks lets it through.
  void purge_languages(bool check_interval);
  void purge_domains(bool check_interval);

  // Whether a purge may run at `now` (seconds since the epoch): always
  // without `check_interval`; never without an interval; otherwise once
  // `now` reaches the last let-through (or the construction) plus the
  // interval, which then starts anew for languages and domains alike.
  bool perform_interval_checks(bool check_interval, std::int64_t now);
  bool has_interval() const { return interval_seconds_ >= 0; }
  // perform_interval_checks(true, now) for a policy with an interval.
  bool requires_purging(std::int64_t now);

  // The purge steps.
  void purge_language_on_size();
  void purge_language_on_life_time(std::int64_t now);
  void purge_domains_on_size();
  void purge_domain_on_life_time(std::int64_t now);

  // The construction time, then the time of the last let-through.
  std::int64_t last_check_time() const { return last_check_time_; }

 private:
  Engine* engine_;
  std::unique_ptr<nlohmann::json> config_;
  nlohmann::json const* languages_section_ = nullptr;
  nlohmann::json const* domains_section_ = nullptr;
  std::int64_t last_check_time_;
  std::int32_t interval_seconds_ = -1;
};

}  // namespace qor

#endif  // ZENTAK_ENGINE_RESOURCE_MANAGMENT_H_
