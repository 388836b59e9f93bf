// The compiler's results over its corpus (support/digest/compile_digest.h)
// against the reference data/compile_digest.txt, which the program
// zentak_compile_digest_tool printed. A change that is meant to alter stored
// networks or rows writes the reference anew; any other change must leave it
// as it is. On a mismatch, "zentak_compile_digest_tool <tests/data> --rows"
// run at both commits shows the rows that differ.

#include "support/digest/compile_digest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#ifndef ZENTAK_TEST_DATA
#error "compile_digest_test.cc needs ZENTAK_TEST_DATA, the folder of the test sources"
#endif

namespace {

std::string reference_digest() {
  std::ifstream in(std::filesystem::path(ZENTAK_TEST_DATA) / "compile_digest.txt");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CompileDigestTest, CompiledDomainsMatchTheReference) {
  std::string const expected = reference_digest();
  ASSERT_FALSE(expected.empty()) << "no reference digest under " << ZENTAK_TEST_DATA;
  EXPECT_EQ(zentak_test::digest_corpus(ZENTAK_TEST_DATA), expected);
}

// The fingerprint reads shapes, not state numbers, but must still tell
// networks apart: the corpus's rows are not all alike.
TEST(CompileDigestTest, RowsOfTheCorpusHaveDifferentFingerprints) {
  auto const domains = zentak_test::digest_corpus_domains(ZENTAK_TEST_DATA);
  std::vector<std::string> const rows = zentak_test::digest_rows(domains.back());
  ASSERT_GT(rows.size(), 4U);
  std::set<std::string> fingerprints;
  for (std::string const& row : rows) fingerprints.insert(row.substr(row.rfind(' ') + 1));
  EXPECT_GT(fingerprints.size(), rows.size() / 2);
}

}  // namespace
