// The C API's analysis on client text. The input is split at its first NUL
// byte into a document's options text and the text itself (without a NUL,
// the whole input is the text and the options are empty). The text is
// analysed by the "tiny" analyzer of a copy of the tests' tiny installation,
// run through its "geo" domain and written as results, internal results and
// profile. Every call must return its value or fill the error record, never
// both and never neither, and every results JSON obtained must parse.

#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "fuzz/tiny_installation.h"
#include "zentak/api.h"

namespace {

// The engine, analyzer and domain shared by every input.
struct Analysis {
  Analysis() : engine(zentak_fuzz::TinyInstallation::get().new_engine()) {
    qor_exception error{};
    analyzer = qor_api_get_analyzer(engine, R"({"language":"tiny"})", 0, &error);
    zentak_fuzz::require(analyzer != nullptr, "the tiny installation has the analyzer tiny");
    geo = qor_api_load_domain(engine, "geo", "{}", 0, &error);
    zentak_fuzz::require(geo != nullptr, "the tiny installation has the domain geo");
  }

  qor_object* engine;
  qor_object* analyzer = nullptr;
  qor_object* geo = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Analysis const analysis;
  std::string_view const input = zentak_fuzz::as_text(data, size);
  std::size_t const nul = input.find('\0');
  std::string const options(nul == std::string_view::npos ? std::string_view()
                                                          : input.substr(0, nul));
  std::string_view const text =
      nul == std::string_view::npos ? input : input.substr(nul + 1);
  zentak_fuzz::analyse(analysis.analyzer, analysis.geo, text, options);
  return 0;
}
