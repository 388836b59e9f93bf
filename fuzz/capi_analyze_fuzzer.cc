// The C API's analysis on client text. The input is split at its first NUL
// byte into a document's options text and the text itself (without a NUL,
// the whole input is the text and the options are empty). The text is
// analysed by the "tiny" analyzer of a copy of the tests' tiny installation,
// run through its "geo" domain and written as results, internal results and
// profile. Every call must return its value or fill the error record, never
// both and never neither, and every results JSON obtained must parse.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz/capi_checks.h"
#include "fuzz/fuzz_input.h"
#include "zentak/api.h"

#ifndef ZENTAK_TINY_DAPSET
#error "capi_analyze_fuzzer.cc needs ZENTAK_TINY_DAPSET, the generated tiny installation"
#endif

namespace {

using zentak_fuzz::require_reported;

char g_root[] = "/tmp/zentak_fuzz_analyze_XXXXXX";

void remove_root() {
  std::error_code ignored;
  std::filesystem::remove_all(g_root, ignored);
}

// The engine, analyzer and domain shared by every input, over a copy of the
// tiny installation removed at exit (the engine may write caches beside
// its files).
struct Installation {
  Installation() {
    zentak_fuzz::require(mkdtemp(g_root) != nullptr, "a temporary root can be made");
    std::atexit(remove_root);
    std::filesystem::path const dapset = std::filesystem::path(g_root) / "dapset";
    std::filesystem::copy(ZENTAK_TINY_DAPSET, dapset, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(dapset / "zentak");
    unsetenv("ZENTAK_ROOT");
    unsetenv("ZENTAK_DAPSET");
    unsetenv("ZENTAK_PLUGIN_DIR");
    std::string const options = nlohmann::json{{"root_path", g_root}}.dump();
    qor_exception error{};
    engine = qor_api_get_engine(options.c_str(), options.size(), &error);
    require_reported(engine != nullptr, error, "an engine over the tiny installation");
    zentak_fuzz::require(engine != nullptr, "the tiny installation has an engine");
    analyzer = qor_api_get_analyzer(engine, R"({"language":"tiny"})", 0, &error);
    zentak_fuzz::require(analyzer != nullptr, "the tiny installation has the analyzer tiny");
    geo = qor_api_load_domain(engine, "geo", "{}", 0, &error);
    zentak_fuzz::require(geo != nullptr, "the tiny installation has the domain geo");
  }

  qor_object* engine = nullptr;
  qor_object* analyzer = nullptr;
  qor_object* geo = nullptr;
};

// A text getter's answer: null with the record filled, or a text of the
// stored length; a results text must parse as JSON.
void check_text(char const* text, std::size_t length, qor_exception const& error, bool json,
                char const* what) {
  require_reported(text != nullptr, error, what);
  if (text == nullptr) return;
  zentak_fuzz::require(text[length] == '\0', what);
  if (json && length != 0) {
    zentak_fuzz::require(nlohmann::json::accept(std::string_view(text, length)), what);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Installation const installation;
  std::string_view const input = zentak_fuzz::as_text(data, size);
  std::size_t const nul = input.find('\0');
  std::string const options(nul == std::string_view::npos ? std::string_view()
                                                          : input.substr(0, nul));
  std::string_view const text =
      nul == std::string_view::npos ? input : input.substr(nul + 1);

  qor_exception error{};
  qor_object* const result = qor_api_analyze_document(installation.analyzer, text.data(),
                                                      text.size(), options.c_str(),
                                                      options.size(), &error);
  require_reported(result != nullptr, error, "analyze_document returns a result or fails");
  if (result == nullptr) return 0;

  error = qor_exception{};
  qor_object* const processed = qor_api_domain_process(installation.geo, result, &error);
  require_reported(processed != nullptr, error, "domain_process returns the result or fails");
  zentak_fuzz::require(processed == nullptr || processed == result,
                       "domain_process returns the result it was given");

  std::size_t length = 0;
  error = qor_exception{};
  char const* json = qor_api_get_result_json_buffer(result, &length, &error);
  check_text(json, length, error, true, "the results JSON parses");
  error = qor_exception{};
  json = qor_api_get_internal_result_json_buffer(result, &length, &error);
  check_text(json, length, error, true, "the internal results JSON parses");
  error = qor_exception{};
  json = qor_api_get_profiling_json_buffer(result, &length, &error);
  check_text(json, length, error, true, "the profile parses");

  qor_api_dec_ref(result, nullptr);
  return 0;
}
