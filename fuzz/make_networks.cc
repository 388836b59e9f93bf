// Writes the transducer files among the fuzz inputs that no lexicon line can
// make (make_seeds.sh makes the others with zentak_lexicon), into FOLDER:
//
//   zentak_fuzz_networks FOLDER
//
//   reproducer_epsilon_chains.fst  branching chains of arcs that read
//       nothing before an "a" (tests/support/epsilon_chains.h): looking "a"
//       up once took a minute before the whole-word walk was capped.

#include <fstream>
#include <iostream>
#include <string>

#include <fst/vector-fst.h>

#include "tests/support/epsilon_chains.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zentak_fuzz_networks FOLDER\n";
    return 2;
  }
  std::string const path = std::string(argv[1]) + "/reproducer_epsilon_chains.fst";
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file || !zentak_test::epsilon_chains(60)->Write(file, fst::FstWriteOptions(path)) ||
      !file.flush()) {
    std::cerr << "zentak_fuzz_networks: cannot write " << path << '\n';
    return 1;
  }
  return 0;
}
