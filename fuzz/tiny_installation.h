// A private copy of the tests' generated tiny installation for the fuzz
// targets that go through the C API's engine: made on first use in a
// temporary folder, removed at exit. The targets may overwrite its files
// (the engine may write caches beside them too).

#ifndef ZENTAK_FUZZ_TINY_INSTALLATION_H_
#define ZENTAK_FUZZ_TINY_INSTALLATION_H_

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/capi_checks.h"
#include "fuzz/fuzz_input.h"
#include "support/analysis_invariants.h"
#include "support/capi_result_text.h"
#include "support/json_text.h"
#include "support/tiny_dapset_copy.h"
#include "zentak/api.h"

#ifndef ZENTAK_TINY_DAPSET
#error "the target needs ZENTAK_TINY_DAPSET, the generated tiny installation"
#endif

namespace zentak_fuzz {

class TinyInstallation {
 public:
  // The copy of this process.
  static TinyInstallation const& get() {
    static TinyInstallation const installation;
    return installation;
  }

  // The resource folder of the copy.
  std::filesystem::path const& dapset() const { return dapset_; }

  // A new engine over the copy; the program ends when there is none.
  qor_object* new_engine() const {
    qor_exception error{};
    qor_object* const engine = qor_api_get_engine(options_.c_str(), options_.size(), &error);
    require_reported(engine != nullptr, error, "an engine over the tiny installation");
    require(engine != nullptr, "the tiny installation has an engine");
    return engine;
  }

 private:
  TinyInstallation() {
    require(mkdtemp(root_) != nullptr, "a temporary root can be made");
    std::atexit(remove_root);
    dapset_ = std::filesystem::path(root_) / "dapset";
    zentak_test::copy_tiny_dapset(dapset_);
    std::filesystem::create_directories(dapset_ / "zentak");
    // Only the copy may be found, never an installation the environment names.
    unsetenv("ZENTAK_ROOT");
    unsetenv("ZENTAK_DAPSET");
    unsetenv("ZENTAK_PLUGIN_DIR");
    options_ = nlohmann::json{{"root_path", root_}}.dump();
  }

  static void remove_root() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  static inline char root_[] = "/tmp/zentak_fuzz_tiny_XXXXXX";
  std::filesystem::path dapset_;
  std::string options_;
};

// The bytes of `file`; empty when it cannot be read.
inline std::string read_file(std::filesystem::path const& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces `file` with `bytes`.
inline void write_file(std::filesystem::path const& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A text getter's answer: null with the record filled, or a text of the
// stored length; a results text must parse as JSON.
inline void check_text(char const* text, std::size_t length, qor_exception const& error,
                       bool json, char const* what) {
  require_reported(text != nullptr, error, what);
  if (text == nullptr) return;
  require(text[length] == '\0', what);
  if (json && length != 0) require(zentak_test::is_json_text(std::string_view(text, length)), what);
}

// The invariants of every analysis hold for `json`, the results of `result`
// analysed from `text`; the violations are listed before the run ends.
inline void check_invariants(qor_object* result, std::string_view text, char const* json,
                             std::size_t length) {
  std::vector<std::string> const violations = zentak_test::results_violations(
      std::string_view(json, length), zentak_test::result_text(result, text, true));
  for (std::string const& violation : violations) std::cerr << violation << '\n';
  require(violations.empty(), "the results hold the invariants of every analysis");
}

// Analyses `text` with `analyzer` under the document options `options`, runs
// the result through `domain` (when not null) and reads the result's JSON,
// which must hold the invariants of every analysis, its internal JSON and
// its profile. Every call must return its value or fill the error record,
// never both and never neither.
inline void analyse(qor_object* analyzer, qor_object* domain, std::string_view text,
                    std::string const& options) {
  qor_exception error{};
  qor_object* const result = qor_api_analyze_document(analyzer, text.data(), text.size(),
                                                      options.c_str(), options.size(), &error);
  require_reported(result != nullptr, error, "analyze_document returns a result or fails");
  if (result == nullptr) return;
  if (domain != nullptr) {
    error = qor_exception{};
    qor_object* const processed = qor_api_domain_process(domain, result, &error);
    require_reported(processed != nullptr, error, "domain_process returns the result or fails");
    require(processed == nullptr || processed == result,
            "domain_process returns the result it was given");
  }
  std::size_t length = 0;
  error = qor_exception{};
  char const* json = qor_api_get_result_json_buffer(result, &length, &error);
  check_text(json, length, error, false, "the results JSON is a text");
  if (json != nullptr) check_invariants(result, text, json, length);
  error = qor_exception{};
  json = qor_api_get_internal_result_json_buffer(result, &length, &error);
  check_text(json, length, error, true, "the internal results JSON parses");
  error = qor_exception{};
  json = qor_api_get_profiling_json_buffer(result, &length, &error);
  check_text(json, length, error, true, "the profile parses");
  qor_api_dec_ref(result, nullptr);
}

}  // namespace zentak_fuzz

#endif  // ZENTAK_FUZZ_TINY_INSTALLATION_H_
