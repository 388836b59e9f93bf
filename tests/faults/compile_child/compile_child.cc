// One compile in a process of its own, for the fault tests to kill or to run
// beside another: `compile_child <options> [<max file bytes>]` writes "ready"
// and a line feed on standard output, waits for one byte on standard input
// (so that several children start compiling together), compiles the domain
// that the options describe through the C API, and writes the result text.
// With a maximum, no file the compile writes may grow beyond it: a write
// past it fails (RLIMIT_FSIZE, with SIGXFSZ ignored).
//
// Exit status: 0 when the result says "return":true, 1 when it says false,
// 2 when the call failed (its message on standard error), 3 for a bad call.

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "zentak/api.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) return 3;
  if (argc == 3) {
    rlim_t const limit = std::strtoull(argv[2], nullptr, 10);
    rlimit const size{limit, limit};
    if (limit == 0 || ::signal(SIGXFSZ, SIG_IGN) == SIG_ERR ||
        ::setrlimit(RLIMIT_FSIZE, &size) != 0) {
      return 3;
    }
  }
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  char go = 0;
  if (::read(STDIN_FILENO, &go, 1) != 1) return 3;
  qor_exception error{};
  char const* const result = qor_api_compile_domain(argv[1], std::strlen(argv[1]), &error);
  if (result == nullptr) {
    std::fprintf(stderr, "%d %s\n", error.code, error.message);
    return 2;
  }
  std::puts(result);
  nlohmann::json const parsed = nlohmann::json::parse(result, nullptr, false);
  return parsed.is_object() && parsed.value("return", false) ? 0 : 1;
}
