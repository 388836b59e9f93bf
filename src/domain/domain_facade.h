// One loaded domain file: its rules, lexicons, encoder, concept tables and
// settings, shared by the engine's cache and every document it is applied
// to.

#ifndef ZENTAK_DOMAIN_DOMAIN_FACADE_H_
#define ZENTAK_DOMAIN_DOMAIN_FACADE_H_

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "domain/concept_definition.h"

namespace qor {

class DomainInterface {
 public:
  // The path of the domain file.
  virtual std::string const& get_sqlite_filename() const = 0;
  // The name the engine caches the domain under.
  virtual std::string const& name() const = 0;
  virtual ~DomainInterface();
};

class DomainFacade : public DomainInterface {
 public:
  // An empty facade, not loaded yet.
  explicit DomainFacade(std::string name);
  ~DomainFacade() override;

  std::string const& get_sqlite_filename() const override { return sqlite_filename; }
  std::string const& name() const override { return name_; }

  // Stores the current time (seconds since the Unix epoch) as the last
  // access and returns it.
  std::int64_t touch();
  // The time of the last touch(); -1 before the first.
  std::int64_t last_access() const { return last_access_.load(std::memory_order_acquire); }

  // The domain file's modification time in whole seconds since the Unix
  // epoch, -1 when there is no file: what the facade was loaded from.
  std::int64_t build_time() const { return build_time_.load(std::memory_order_acquire); }
  // Takes build_time() anew from the file named by get_sqlite_filename().
  void update_build_time();

  // The domain information document: {"dom_info": <the ".dom_info" file's
  // content or null>, "dom": {"dom_filename": ..., "dom_info_filename": ...}};
  // null until loaded. Read-only once the facade is shared.
  std::shared_ptr<nlohmann::json> info;

  // The domain file; empty until loaded.
  std::string sqlite_filename;
  // Concept name -> the id under which the domain's rules know it.
  std::map<std::string, std::uint32_t> concept_names;
  // Concept name -> what each added concept of the name receives.
  std::map<std::string, ConceptDefinition> concept_definitions;
  // Concepts that may not span a line feed (domain information "no_crlf").
  std::set<std::string> no_crlf_concepts;

 private:
  std::string name_;
  // Read and set while the engine purges and pipelines run.
  std::atomic<std::int64_t> build_time_{-1};
  std::atomic<std::int64_t> last_access_{-1};
};

}  // namespace qor

#endif  // ZENTAK_DOMAIN_DOMAIN_FACADE_H_
