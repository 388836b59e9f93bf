/*
 * Implements the purge policy for an engine's language cache and domain store. The constructor
 * checks the JSON text's nesting, parses it, and validates it. It then keeps pointers into the
 * parsed document for the two sections and reads the interval. purge_languages and purge_domains
 * read the clock once and ask perform_interval_checks whether to proceed. They then run the size
 * purge followed by the age purge on the engine's containers. last_check_time_ is one clock shared
 * by both kinds of purge, so a let-through for languages also delays the next one for domains.
 */
#include "engine/resource_managment.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/domain_facade.h"
#include "engine/engine.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "foundation/options.h"
#include "language/language_module.h"

namespace qor {
namespace {

template <typename Write>
void log(unsigned short level, Write&& write) {
  // Every message of this file goes to the runtime channel with the same prefix; `write` only runs
  // if the logging call invokes the lambda.
  wlog::log(wlog::kRuntime, level, [&](std::ostream& out) {
    out << "[ResourceManagment] ";
    write(out);
  });
}

std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Top-level keys accepted besides the two sections.
std::set<std::string> const& accepted_keys() {
  static std::set<std::string> const keys{"interval"};
  return keys;
}

// A number (or boolean) as a 32-bit integer, fractions truncated toward
// zero. A number beyond the range is clamped to it, integers as fractions
// are: a limit too large to hold keeps everything, where its low bits could
// say keep nothing. Other types throw the JSON library's type error.
std::int32_t to_int32(nlohmann::json const& value) {
  // Examples: 3.9 gives 3, -2.7 gives -2, 1e12 gives 2147483647, unsigned 5000000000 gives
  // 2147483647, and -3000000000 gives -2147483648. A boolean reaches the last get and becomes 0 or
  // 1; a string throws there.
  constexpr std::int32_t kLow = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kHigh = std::numeric_limits<std::int32_t>::max();
  if (value.is_number_float()) {
    return static_cast<std::int32_t>(std::clamp<double>(value.get<double>(), kLow, kHigh));
  }
  if (value.is_number_unsigned()) {
    return static_cast<std::int32_t>(std::min<std::uint64_t>(value.get<std::uint64_t>(), kHigh));
  }
  if (value.is_number_integer()) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value.get<std::int64_t>(), kLow, kHigh));
  }
  return value.get<std::int32_t>();
}

void validate_section(std::string const& section, nlohmann::json const& value) {
  // Sections may hold only "top" and "life_time", and each must be a JSON number, so booleans are
  // refused here even though to_int32 would accept them.
  for (auto const& member : value.items()) {
    std::string const key = member.key();
    if (key != "top" && key != "life_time") {
      throw Exception("Unkown section in [" + section + "][" + key + "]  in purge info option:");
    }
    if (!member.value().is_number()) {
      throw Exception("Purge [" + section + "][" + key + "] should be a integer.");
    }
  }
}

// The member `key` of a section as a 32-bit integer; false when the section
// or the member is absent.
bool limit(nlohmann::json const* section, char const* key, std::int32_t& value) {
  // Pointers come from the constructor and point into *config_, which is never changed after
  // construction, so they stay valid for the policy's lifetime.
  if (section == nullptr) return false;
  auto const member = section->find(key);
  if (member == section->end()) return false;
  value = to_int32(*member);
  return true;
}

// Keys of the entries beyond the `top` most recently used. Entries of equal
// last access keep key order.
template <typename Map, typename LastAccess>
std::vector<std::string> beyond_top(Map const& entries, std::uint32_t top,
                                    LastAccess last_access) {
  // Ranked newest first by a stable sort. Example: a:100, b:300, c:200 with top 1 ranks b, c, a
  // and returns c and a. With top 0, every key is returned.
  std::vector<std::pair<std::string, std::int64_t>> ranked;
  for (auto const& entry : entries) ranked.emplace_back(entry.first, last_access(*entry.second));
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](auto const& a, auto const& b) { return a.second > b.second; });
  std::vector<std::string> keys;
  for (std::size_t i = top; i < ranked.size(); ++i) keys.push_back(ranked[i].first);
  return keys;
}

nlohmann::json parse_policy(std::string const& config) {
  // The nesting check runs on the raw text, so overly deep text throws from it before the parser
  // sees it.
  check_options_nesting(config.c_str());
  return nlohmann::json::parse(config);
}

std::int64_t language_last_access(LanguageModuleData const& data) {
  // last_access is an atomic read with acquire ordering.
  return data.last_access.load(std::memory_order_acquire);
}

std::int64_t domain_last_access(DomainFacade const& facade) { return facade.last_access(); }

}  // namespace

ResourceManagment::ResourceManagment(Engine* engine, std::string const& config)
    : engine_(engine),
      config_(std::make_unique<nlohmann::json>(parse_policy(config))) {
  log(wlog::kInfo, [&](std::ostream& out) { out << "Options= " << config; });
  // Any top-level key other than the two sections and "interval" throws, so a misspelt key fails
  // construction rather than being ignored.
  for (auto const& member : config_->items()) {
    std::string const key = member.key();
    if (key == "languages" || key == "domains") {
      validate_section(key, member.value());
    } else if (accepted_keys().count(key) == 0) {
      throw Exception("Unkown section [" + key + "] in purge info option:");
    }
  }
  // Text such as null or [] passes the loop without a member; it is not an object, so every limit
  // stays unset and the interval stays -1.
  if (config_->is_object()) {
    auto const languages = config_->find("languages");
    if (languages != config_->end()) languages_section_ = &*languages;
    auto const domains = config_->find("domains");
    if (domains != config_->end()) domains_section_ = &*domains;
    auto const interval = config_->find("interval");
    if (interval != config_->end()) interval_seconds_ = to_int32(*interval);
  }
  // Starting the clock at construction makes the first interval-driven purge wait a full interval.
  last_check_time_ = now_seconds();
}

ResourceManagment::~ResourceManagment() = default;

bool ResourceManagment::perform_interval_checks(bool check_interval, std::int64_t now) {
  log(wlog::kTrace, [&](std::ostream& out) {
    out << "perform_interval_checks check_interval=" << (check_interval ? 1 : 0)
        << " now=" << now;
  });
  // Example with interval 60 and construction at 1000: a check at 1059 returns false. A check at
  // 1060 returns true and moves the start to 1060, so the next let-through is at 1120. An interval
  // of 0 lets every check through.
  if (!check_interval) return true;
  if (!has_interval()) return false;
  return requires_purging(now);
}

bool ResourceManagment::requires_purging(std::int64_t now) {
  // The sum is done in 64 bits, so a large interval cannot overflow.
  if (now < last_check_time_ + interval_seconds_) return false;
  last_check_time_ = now;
  return true;
}

void ResourceManagment::purge_languages(bool check_interval) {
  std::int64_t const now = now_seconds();
  if (!perform_interval_checks(check_interval, now)) return;
  log(wlog::kDebug, [&](std::ostream& out) { out << "Purge languages"; });
  // An empty cache returns here, but the let-through has already reset last_check_time_.
  if (engine_->language_cache().empty()) return;
  purge_language_on_size();
  purge_language_on_life_time(now);
}

void ResourceManagment::purge_domains(bool check_interval) {
  std::int64_t const now = now_seconds();
  if (!perform_interval_checks(check_interval, now)) return;
  auto const& facades = engine_->domain_store()->facades;
  log(wlog::kDebug, [&](std::ostream& out) { out << "Purge domains (" << facades.size() << ")"; });
  if (facades.empty()) return;
  purge_domains_on_size();
  purge_domain_on_life_time(now);
}

void ResourceManagment::purge_language_on_size() {
  std::int32_t top = 0;
  if (!limit(languages_section_, "top", top)) return;
  log(wlog::kDebug, [&](std::ostream& out) { out << "Purge languages on top " << top; });
  Engine::LanguageCache const& cache = engine_->language_cache();
  // A negative top becomes at least 2147483648 after the cast, which is at least the size, so
  // nothing is purged. Example: top 3 with 5 entries releases the 2 least recently used.
  if (static_cast<std::uint32_t>(top) >= cache.size()) return;
  for (std::string const& key :
       beyond_top(cache, static_cast<std::uint32_t>(top), language_last_access)) {
    engine_->release_language_no_lock(key);
  }
}

void ResourceManagment::purge_domains_on_size() {
  std::int32_t top = 0;
  if (!limit(domains_section_, "top", top)) return;
  log(wlog::kDebug, [&](std::ostream& out) { out << "Purge domains on top " << top; });
  auto const& facades = engine_->domain_store()->facades;
  if (static_cast<std::uint32_t>(top) >= facades.size()) return;
  for (std::string const& key :
       beyond_top(facades, static_cast<std::uint32_t>(top), domain_last_access)) {
    engine_->release_domain_no_lock(key);
  }
}

void ResourceManagment::purge_language_on_life_time(std::int64_t now) {
  std::int32_t life = 0;
  if (!limit(languages_section_, "life_time", life)) return;
  log(wlog::kDebug, [&](std::ostream& out) { out << "Purge languages life_time = " << life << "s"; });
  // A negative life_time turns into a limit above two billion seconds, so entries practically
  // never expire. A life_time of 0 expires every entry whose last access is not later than now.
  std::int64_t const limit_seconds = static_cast<std::uint32_t>(life);
  std::vector<std::string> expired;
  for (auto const& entry : engine_->language_cache()) {
    std::int64_t const last_access = language_last_access(*entry.second);
    // Example: life_time 3600, now 10000, and last access 6400 give a delta of 3600, which expires
    // the entry; a last access of 6401 keeps it.
    std::int64_t const delta = now - last_access;
    log(wlog::kTrace, [&](std::ostream& out) {
      out << "Purge check timestamp " << entry.first << " last_access = " << last_access
          << " now= " << now << " delta=" << delta;
    });
    if (delta >= limit_seconds) expired.push_back(entry.first);
  }
  // All expired keys are collected before the first release, so no release happens while the cache
  // is being walked.
  for (std::string const& key : expired) engine_->release_language_no_lock(key);
}

void ResourceManagment::purge_domain_on_life_time(std::int64_t now) {
  std::int32_t life = 0;
  if (!limit(domains_section_, "life_time", life)) return;
  auto const& facades = engine_->domain_store()->facades;
  log(wlog::kDebug, [&](std::ostream& out) {
    out << "Purge domains life_time = " << life << "s" << " size=" << facades.size();
  });
  // Same widening as for languages: a negative limit becomes a huge positive one.
  std::int64_t const limit_seconds = static_cast<std::uint32_t>(life);
  std::vector<std::string> expired;
  for (auto const& entry : facades) {
    std::int64_t const last_access = entry.second->last_access();
    std::int64_t const delta = now - last_access;
    log(wlog::kDebug, [&](std::ostream& out) {
      out << "Purge check timestamp " << entry.first << " last_access = " << last_access
          << " now= " << now << " delta=" << delta;
    });
    if (delta >= limit_seconds) expired.push_back(entry.first);
  }
  // Release is deferred until after the walk over facades, for the same reason as for languages.
  for (std::string const& key : expired) engine_->release_domain_no_lock(key);
}

}  // namespace qor
