// Writes small generated rule sources (tests/support/zek_source_generator.h)
// into a folder, as seeds of the rule-source fuzz target.
//
//   zentak_fuzz_zek_sources FOLDER

#include <fstream>
#include <iostream>
#include <string>

#include "support/zek_source_generator.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zentak_fuzz_zek_sources FOLDER\n";
    return 2;
  }
  // Sizes from one statement to a few hundred; the fuzzer grows them.
  constexpr std::size_t kSizes[] = {64, 256, 1024, 4096, 16384};
  for (std::uint64_t seed = 1; seed <= 10; ++seed) {
    std::size_t const size = kSizes[seed % (sizeof kSizes / sizeof kSizes[0])];
    std::string const path = std::string(argv[1]) + "/generated_" + std::to_string(seed) + ".zek";
    std::ofstream out(path, std::ios::binary);
    out << zentak_test::generate_zek_source(seed, size);
    if (!out) {
      std::cerr << "cannot write " << path << '\n';
      return 1;
    }
  }
  return 0;
}
