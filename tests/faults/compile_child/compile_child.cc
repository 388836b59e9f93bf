// One compile in a process of its own, for the fault tests to kill or to run
// beside another: `compile_child <options>` writes "ready" and a line feed on
// standard output, waits for one byte on standard input (so that several
// children start compiling together), compiles the domain that the options
// describe through the C API, and writes the result text.
//
// Exit status: 0 when the result says "return":true, 1 when it says false,
// 2 when the call failed (its message on standard error), 3 for a bad call.

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "zentak/api.h"

int main(int argc, char** argv) {
  if (argc != 2) return 3;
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
