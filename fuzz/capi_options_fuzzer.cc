// The C API's engine functions on client text. The input holds up to three
// parts separated by NUL bytes: an engine's options text, a purge policy and a
// property key. The options make an engine; the policy and the key go to an
// engine over an empty installation generated on first use (which is also
// the root of engines whose options name none). Every call must return its
// value or fill the error record, never both and never neither.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/capi_checks.h"
#include "fuzz/fuzz_input.h"
#include "zentak/api.h"

namespace {

using zentak_fuzz::next_part;
using zentak_fuzz::require_reported;

char g_root[] = "/tmp/zentak_fuzz_capi_XXXXXX";

void remove_root() {
  std::error_code ignored;
  std::filesystem::remove_all(g_root, ignored);
}

// The empty installation, a root with dapset/ and dapset/zentak/, removed at
// exit.
std::string const& tiny_root() {
  static std::string const root = [] {
    zentak_fuzz::require(mkdtemp(g_root) != nullptr, "a temporary root can be made");
    std::atexit(remove_root);
    std::filesystem::create_directories(std::filesystem::path(g_root) / "dapset" / "zentak");
    setenv("ZENTAK_ROOT", g_root, 1);
    unsetenv("ZENTAK_DAPSET");
    unsetenv("ZENTAK_PLUGIN_DIR");
    return std::string(g_root);
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string const& root = tiny_root();
  std::string_view rest = zentak_fuzz::as_text(data, size);
  std::string const options(next_part(rest));
  std::string const policy(next_part(rest));
  std::string const key(next_part(rest));

  qor_exception error{};
  qor_object* const engine = qor_api_get_engine(options.c_str(), options.size(), &error);
  require_reported(engine != nullptr, error, "get_engine returns an engine or fails");
  qor_api_dec_ref(engine, nullptr);

  std::string const tiny_options = R"({"root_path":")" + root + R"("})";
  error = qor_exception{};
  qor_object* const tiny = qor_api_get_engine(tiny_options.c_str(), 0, &error);
  require_reported(tiny != nullptr, error, "an engine over the tiny root");

  error = qor_exception{};
  bool const purged = qor_api_engine_purge_domains(tiny, policy.data(), policy.size(), &error);
  require_reported(purged, error, "purge_domains is true or fails");

  error = qor_exception{};
  char value[16];
  std::size_t const length =
      qor_api_engine_property(tiny, key.data(), key.size(), value, sizeof value, &error);
  require_reported(error.code == 0, error, "property fills the record on failure");
  zentak_fuzz::require(error.code == 0 || length == 0, "a failed property is 0");

  qor_api_dec_ref(tiny, nullptr);
  return 0;
}
