// Domain information files: the input is "fuzz.dom_info" beside "fuzz.dom",
// a copy of the tiny installation's geo domain, loaded by a new engine and
// run over a short text (domain_run.h). The information may name the
// installation's other domains as dependencies and imports.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz/domain_run.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/tiny_installation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::filesystem::path const dapset = [] {
    std::filesystem::path const folder = zentak_fuzz::TinyInstallation::get().dapset();
    std::filesystem::copy_file(folder / "geo.dom", folder / "fuzz.dom");
    std::filesystem::copy_file(folder / "geo.dom_inc", folder / "fuzz.dom_inc");
    return folder;
  }();
  zentak_fuzz::write_file(dapset / "fuzz.dom_info", zentak_fuzz::as_text(data, size));
  zentak_fuzz::run_domain("fuzz");
  return 0;
}
