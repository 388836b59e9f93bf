// The run of a domain file of the fuzz targets' tiny installation (see
// tiny_installation.h) through the C API, shared by the targets that write
// a domain's files.

#ifndef ZENTAK_FUZZ_DOMAIN_RUN_H_
#define ZENTAK_FUZZ_DOMAIN_RUN_H_

#include <cstring>
#include <string>

#include "fuzz/capi_checks.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/tiny_installation.h"
#include "support/json_text.h"
#include "zentak/api.h"

namespace zentak_fuzz {

// A new engine loads the domain `name` of the installation; what loads runs
// over a short text analysed by "tiny", and gives its information. The
// concept list of the domain file is read too. Every call must return its
// value or fill the error record, never both and never neither.
inline void run_domain(std::string const& name) {
  TinyInstallation const& installation = TinyInstallation::get();
  qor_object* const engine = installation.new_engine();
  std::string const analyzer_options = R"({"language":"tiny"})";
  qor_exception error{};
  qor_object* const analyzer =
      qor_api_get_analyzer(engine, analyzer_options.c_str(), analyzer_options.size(), &error);
  require(analyzer != nullptr, "the tiny installation has the analyzer tiny");
  qor_object* const domain = qor_api_load_domain(engine, name.c_str(), "{}", 2, &error);
  require_reported(domain != nullptr, error, "load_domain returns a domain or fails");
  if (domain != nullptr) {
    analyse(analyzer, domain, "John Zorvex lives in New York. Acme Corp. hired Mary.", "");
    error = qor_exception{};
    char const* const info = qor_api_domain_info(domain, &error);
    require(info != nullptr, "domain_info gives a text");
    require(error.code != 0 || zentak_test::is_json_text(info), "the domain information parses");
    qor_api_dec_ref(domain, nullptr);
  }
  std::string const file = (installation.dapset() / (name + ".dom")).string();
  char concepts[4096];
  int length = sizeof concepts;
  error = qor_exception{};
  int const written = qor_api_get_domain_concepts(file.c_str(), concepts, &length, &error);
  require(written == 0 || error.code == 0, "a concept list is given without an error");
  require(written == 0 || std::strlen(concepts) == static_cast<std::size_t>(length),
          "a concept list has the length given");
  require(written == 0 || zentak_test::is_json_text(concepts), "the concept list parses");
  qor_api_dec_ref(analyzer, nullptr);
  qor_api_dec_ref(engine, nullptr);
}

}  // namespace zentak_fuzz

#endif  // ZENTAK_FUZZ_DOMAIN_RUN_H_
