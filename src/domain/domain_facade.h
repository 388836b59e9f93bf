// One loaded domain file: its rules, lexicons, encoder, concept tables and
// settings, shared by the engine's cache and every document it is applied
// to.

#ifndef ZENTAK_DOMAIN_DOMAIN_FACADE_H_
#define ZENTAK_DOMAIN_DOMAIN_FACADE_H_

#include <string>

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

 private:
  std::string name_;
};

}  // namespace qor

#endif  // ZENTAK_DOMAIN_DOMAIN_FACADE_H_
