// Whole domain files: the input is the domain file "fuzz.dom" (with no side
// files) of a copy of the tests' tiny installation, loaded by a new engine
// and run over a short text (domain_run.h).

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz/domain_run.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/tiny_installation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::filesystem::path const& dapset = zentak_fuzz::TinyInstallation::get().dapset();
  for (char const* side : {".dom_inc", ".dom_info", ".dom-journal", ".dom-wal", ".dom-shm"}) {
    std::filesystem::remove(dapset / (std::string("fuzz") + side));
  }
  zentak_fuzz::write_file(dapset / "fuzz.dom", zentak_fuzz::as_text(data, size));
  zentak_fuzz::run_domain("fuzz");
  return 0;
}
