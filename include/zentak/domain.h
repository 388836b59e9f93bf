/*
 * The class wrapper's domain: owns a domain handle of the C API
 * (qor_api_load_domain), its options and its Engine, and runs on a Results;
 * and qor::make_domain_collection, which loads several domains at once.
 *
 *   auto domains = qor::make_domain_collection(engine, "geo,people", {});
 *   for (auto const& domain : domains) results = domain(results);
 */

#ifndef ZENTAK_DOMAIN_H_
#define ZENTAK_DOMAIN_H_

#include <string>
#include <utility>
#include <vector>

#include "zentak/analyzer.h"
#include "zentak/common.h"
#include "zentak/engine.h"
#include "zentak/string_split.h"

namespace zentak {
namespace domain {

/* A new domain handle with the one reference the C call returned: the
 * domain `name` of `engine`, loaded with `options`. Throws what
 * qor_api_load_domain reports. */
inline qor_object* wrapper_qor_api_load_domain(engine::Engine const& engine,
                                               std::string const& name,
                                               common::OptionMap const& options) {
  std::string const text = common::options_to_string(options);
  qor_exception error = common::fresh_record();
  qor_object* const handle =
      qor_api_load_domain(engine.handle(), name.c_str(), text.c_str(), text.size(), &error);
  common::handle_exception(error);
  return handle;
}

class Domain;

/* Runs `domain` on `results`, dropping `results`' parsed document first so
 * that the next parse shows what the domain added; returns the handle the C
 * call returns. */
inline qor_object* wrapper_qor_api_domain_process(Domain const* domain,
                                                  analyzer::Results* results);

class Domain : public common::Object, public common::CallableInterface {
 public:
  /* Loads the domain `name` of `engine`; throws what the C API reports, and
   * no Domain is made then. */
  Domain(engine::Engine const& engine, std::string const& name,
         common::OptionMap const& options = {})
      : Object(wrapper_qor_api_load_domain(engine, name, options)),
        options_(options),
        engine_(engine) {}
  /* Adopts the reference of `handle`, a domain handle of `engine`. */
  Domain(qor_object* handle, common::OptionMap options, engine::Engine const& engine)
      : Object(handle), options_(std::move(options)), engine_(engine) {}

  /* A call on a text does nothing (a Results without handles). */
  using common::CallableInterface::operator();
  /* Runs the domain on `results` and returns a copy of it, which has no
   * parsed document. */
  analyzer::Results operator()(analyzer::Results results) const override {
    wrapper_qor_api_domain_process(this, &results);
    return results;
  }

  common::OptionMap const& options() const { return options_; }
  engine::Engine const& engine() const { return engine_; }

 private:
  common::OptionMap options_;
  engine::Engine engine_;
};

inline qor_object* wrapper_qor_api_domain_process(Domain const* domain,
                                                  analyzer::Results* results) {
  results->drop_document();
  qor_exception error = common::fresh_record();
  qor_object* const handle = qor_api_domain_process(domain->handle(), results->handle(), &error);
  common::handle_exception(error);
  return handle;
}

}  // namespace domain
}  // namespace zentak

namespace qor {

/*
 * One Domain per name of `names`, in order, each loaded with `options` and
 * carrying the option "name" with its own name (a caller's "name" is
 * overwritten). The first name that fails to load throws, and the Domains
 * made before it go.
 */
inline std::vector<zentak::domain::Domain> make_domain_collection(
    zentak::engine::Engine const& engine, std::vector<std::string> names,
    zentak::common::OptionMap options) {
  std::vector<zentak::domain::Domain> domains;
  domains.reserve(names.size());
  for (std::string const& name : names) {
    zentak::common::OptionMap domain_options = options;
    qor_object* const handle =
        zentak::domain::wrapper_qor_api_load_domain(engine, name, domain_options);
    domain_options["name"] = name;
    domains.emplace_back(handle, std::move(domain_options), engine);
  }
  return domains;
}

/*
 * The same for the names of `names` separated by ",": a run of commas
 * separates once, a comma at either end asks for an empty name, and names
 * are not trimmed. "" loads nothing.
 */
inline std::vector<zentak::domain::Domain> make_domain_collection(
    zentak::engine::Engine const& engine, std::string const& names,
    zentak::common::OptionMap const& options) {
  return make_domain_collection(engine, qor::string::split_vector(names, ','), options);
}

}  // namespace qor

#endif /* ZENTAK_DOMAIN_H_ */
