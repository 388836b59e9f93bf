// A fingerprint of the domains the rule compiler writes, to show that a change
// of the compiler leaves its results as they were.
//
//   std::string const text = zentak_test::digest_corpus(golden);   // "<domain>
//   <rows> <hash>" lines
//
// The corpus is the benchmark's 1,000 generated rules (ten sources), sources
// of every statement kind from the source generator, and the golden rule
// sources under tests/data. Every row of each domain file is fingerprinted:
// rule and pre-filter networks by their shape as the matchers walk it (states
// reached from the start in arc order, each arc's labels, weight and target,
// each state's finality; state numbers do not count) and their symbol tables,
// every other row by its bytes; keys and attributes by their text, with the
// random chain ids taken out.
//
// Rules without a target are named after the path of their source, so the
// sources are compiled at one fixed place, /tmp/zentak_compile_digest, which
// a lock file beside it keeps to one compile at a time across processes.

#ifndef ZENTAK_TESTS_SUPPORT_DIGEST_COMPILE_DIGEST_H_
#define ZENTAK_TESTS_SUPPORT_DIGEST_COMPILE_DIGEST_H_

#include <filesystem>
#include <string>
#include <vector>

namespace zentak_test {

// One domain of the corpus: its name and its sources (file name, text).
struct DigestDomain {
  std::string name;
  std::vector<std::pair<std::string, std::string>> sources;
};

// The corpus. `golden_sources` is the folder of the golden rule sources
// (tests/data).
std::vector<DigestDomain> digest_corpus_domains(std::filesystem::path const& golden_sources);

// Compiles `domain` and returns one line per row of its domain file, "<key>
// <fingerprint>", in key order. Throws std::runtime_error when the compile
// fails.
std::vector<std::string> digest_rows(DigestDomain const& domain);

// "<name> <rows> <fingerprint of the row lines>" of every domain of the
// corpus, one a line.
std::string digest_corpus(std::filesystem::path const& golden_sources);

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_DIGEST_COMPILE_DIGEST_H_
