// A language's files: the first byte chooses one file of the language
// "tinytag" of a copy of the tests' tiny installation (its description, the
// tokenizer rules, their compiled cache, the abbreviation, apostrophe and
// measure files, the hidden-Markov-model store), the rest replaces that
// file. A new engine then loads the language and analyses a short text
// that meets every file. Loading may fail only through the C API's error
// record; whatever loads must analyse, report and write parsable results.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/capi_checks.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/tiny_installation.h"
#include "zentak/api.h"

namespace {

namespace fs = std::filesystem;

// The files an input may replace; the order is the first byte's meaning
// (make_seeds.sh writes the seeds in it).
constexpr char const* kFiles[] = {"tinytag.language", "tiny.rules",   "tiny.rules_cache",
                                  "tiny.abbrev",      "tiny.apostrophe", "tiny.measure",
                                  "tiny.hmm"};
constexpr unsigned kRulesCache = 2;

// Abbreviations, an apostrophe, measures, numbers, quotes, a tag and a
// sentence the model knows.
constexpr char kText[] =
    "Mr. Smith's dog doesn't weigh 5kg, Dr. Who paid $20 (3.5 m) for \"it\" etc. #tag\n"
    "the dog barks. x86 \xc2\xa7 1.";

// The good bytes of every file, taken once the language has loaded in full
// (so that the cache exists).
class Originals {
 public:
  Originals() {
    zentak_fuzz::TinyInstallation const& installation = zentak_fuzz::TinyInstallation::get();
    qor_exception error{};
    qor_api_compile_tokenizer_file((installation.dapset() / "tiny.rules").c_str(), &error);
    zentak_fuzz::require(error.code == 0, "the tiny rules compile");
    for (char const* name : kFiles) {
      bytes_.push_back(zentak_fuzz::read_file(installation.dapset() / name));
      zentak_fuzz::require(!bytes_.back().empty(), "every file of the language exists");
    }
  }

  // Writes every file back as it was.
  void restore() const {
    fs::path const& dapset = zentak_fuzz::TinyInstallation::get().dapset();
    for (std::size_t i = 0; i < bytes_.size(); ++i) zentak_fuzz::write_file(dapset / kFiles[i], bytes_[i]);
  }

 private:
  std::vector<std::string> bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Originals const originals;
  constexpr unsigned kChoices = sizeof kFiles / sizeof kFiles[0];
  zentak_fuzz::Selected const input = zentak_fuzz::select(zentak_fuzz::as_text(data, size), kChoices);
  fs::path const& dapset = zentak_fuzz::TinyInstallation::get().dapset();
  originals.restore();
  zentak_fuzz::write_file(dapset / kFiles[input.choice], input.rest);
  // A usable cache is taken without a look at the rules: changed rules are
  // read only without it.
  if (input.choice == 1) fs::remove(dapset / kFiles[kRulesCache]);

  qor_object* const engine = zentak_fuzz::TinyInstallation::get().new_engine();
  std::string const options = R"({"language":"tinytag"})";
  qor_exception error{};
  qor_object* const analyzer = qor_api_get_analyzer(engine, options.c_str(), options.size(), &error);
  zentak_fuzz::require_reported(analyzer != nullptr, error, "get_analyzer returns one or fails");
  if (analyzer != nullptr) {
    zentak_fuzz::analyse(analyzer, nullptr, kText, "");
    qor_api_dec_ref(analyzer, nullptr);
  }
  qor_api_dec_ref(engine, nullptr);
  return 0;
}
