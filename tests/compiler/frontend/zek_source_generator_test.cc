// The generated sources that the benchmarks and fuzz seeds use parse
// without a diagnostic and hold every statement kind.

#include "support/zek_source_generator.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/parsed_source.h"

namespace {

TEST(ZekSourceGeneratorTest, SourcesParseCleanlyWithEveryStatementKind) {
  for (std::uint64_t seed : {1, 2, 3}) {
    std::string const text = zentak_test::generate_zek_source(seed, 64 * 1024);
    EXPECT_GE(text.size(), 64u * 1024) << seed;
    EXPECT_EQ(text, zentak_test::generate_zek_source(seed, 64 * 1024)) << seed;
    auto const parsed = zentak_test::parse_source(text);
    ASSERT_TRUE(parsed.records.empty())
        << seed << ": " << parsed.records.front().line << " " << parsed.records.front().message;
    std::set<int> kinds;
    for (auto const& statement : parsed.result.root.statements) kinds.insert(statement.which());
    // Every kind but the instance statement, which no grammar produces.
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 4, 5, 6, 7})) << seed;

    std::size_t multi_byte = 0;
    for (char c : text) multi_byte += (static_cast<unsigned char>(c) & 0x80) != 0;
    EXPECT_GT(multi_byte * 100, text.size() * 2) << seed;
    EXPECT_LT(multi_byte * 100, text.size() * 10) << seed;
  }
}

}  // namespace
