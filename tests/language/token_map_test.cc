/*
 * Checks the multimap returned by init_token_map: 37 entries keyed by status, values kept in
 * insertion order within each status, none for status 0. Repeated calls return the same object.
 */
#include "language/token_map.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Collects the values stored under one status, in the order equal_range yields them.
std::vector<std::string> entries(int status) {
  auto const range = qor::icu_detail::init_token_map().equal_range(status);
  std::vector<std::string> found;
  for (auto it = range.first; it != range.second; ++it) found.push_back(it->second);
  return found;
}

TEST(TokenMapTest, BuiltInEntriesKeepTheirOrderWithinAStatus) {
  using ::testing::ElementsAre;
  EXPECT_EQ(qor::icu_detail::init_token_map().size(), 37u);
  EXPECT_THAT(entries(700), ElementsAre("+Num", "measure", "_not_a_noun_"));
  EXPECT_THAT(entries(511), ElementsAre("+Num", "_not_a_noun_"));
  EXPECT_THAT(entries(514), ElementsAre("+Nn-Sym", "currency"));
  EXPECT_THAT(entries(400), ElementsAre("+Punct-Header", "hdr-prefix"));
  EXPECT_THAT(entries(600), ElementsAre("+Prop-Std", "nf"));
  EXPECT_THAT(entries(501), ElementsAre("+Punct-Sent"));
  EXPECT_THAT(entries(2000), ElementsAre("tag"));
  EXPECT_THAT(entries(0), ::testing::IsEmpty());
  // Equal addresses show the map is built once and shared, not rebuilt per call.
  EXPECT_EQ(&qor::icu_detail::init_token_map(), &qor::icu_detail::init_token_map());
}

}  // namespace
