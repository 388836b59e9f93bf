// compile_domain: one domain compile through the C API, as a process of its
// own, for measuring a whole compile beside other programs
// (lexicon_vs_foma.sh).
//
//   compile_domain '{"input_files":"names.zek","output_file":"names.dom","force":"true"}'
//
// Prints the compiler's result. Exit status: 0 compiled, 1 not, 2 usage.

#include <cstring>
#include <iostream>

#include "zentak/api.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: compile_domain OPTIONS_JSON\n";
    return 2;
  }
  qor_exception error{};
  char const* const result = qor_api_compile_domain(argv[1], std::strlen(argv[1]), &error);
  if (result == nullptr) {
    std::cerr << "compile_domain: the build failed\n";
    return 1;
  }
  std::cout << result << '\n';
  return std::strstr(result, "\"return\":true") != nullptr ? 0 : 1;
}
