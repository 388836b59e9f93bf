// compile_digest: prints the fingerprints of the rule compiler's results over
// its corpus (support/digest/compile_digest.h), the reference that
// tests/data/compile_digest.txt keeps; with --rows, those of every row, for
// finding which rows two builds disagree on.
//
//   compile_digest TEST_DATA_FOLDER [--rows] > compile_digest.txt
//
// Exit status: 0 printed, 1 an error, 2 usage.

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "support/digest/compile_digest.h"

int main(int argc, char** argv) {
  bool const rows = argc == 3 && std::string(argv[2]) == "--rows";
  if (argc != 2 && !rows) {
    std::cerr << "usage: compile_digest TEST_DATA_FOLDER [--rows]\n";
    return 2;
  }
  try {
    if (!rows) {
      std::cout << zentak_test::digest_corpus(argv[1]);
      return 0;
    }
    for (auto const& domain : zentak_test::digest_corpus_domains(argv[1])) {
      for (std::string const& line : zentak_test::digest_rows(domain)) {
        std::cout << domain.name << ' ' << line << '\n';
      }
    }
  } catch (std::exception const& error) {
    std::cerr << "compile_digest: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
