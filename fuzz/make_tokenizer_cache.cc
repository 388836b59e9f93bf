// Compiles tokenizer rule files into their caches ("<rules>_cache") through
// the C API, for the seeds of the language files' fuzz target.
//
//   zentak_fuzz_tokenizer_cache RULES...
//
// Exit status: 0 every cache written, 1 an error.

#include <iostream>

#include "zentak/api.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    qor_exception error{};
    qor_api_compile_tokenizer_file(argv[i], &error);
    if (error.code != 0) {
      std::cerr << "zentak_fuzz_tokenizer_cache: " << error.message << '\n';
      return 1;
    }
  }
  return 0;
}
