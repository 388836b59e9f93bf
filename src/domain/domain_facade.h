// One loaded domain file: its rules, lexicons, encoder, concept tables and
// settings, shared by the engine's cache and every document it is applied
// to.

#ifndef ZENTAK_DOMAIN_DOMAIN_FACADE_H_
#define ZENTAK_DOMAIN_DOMAIN_FACADE_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>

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
};

}  // namespace qor

#endif  // ZENTAK_DOMAIN_DOMAIN_FACADE_H_
