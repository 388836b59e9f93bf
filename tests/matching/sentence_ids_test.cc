#include "matching/sentence_ids.h"

#include <cstdint>
#include <random>
#include <set>

#include <gtest/gtest.h>

namespace {

// Sets of token and concept ids of many sizes, held inline and not, some
// larger than the bit filter, so that ids share bits: the copy holds exactly
// what the set holds.
TEST(SentenceIdsTest, HoldsWhatTheSetHolds) {
  std::mt19937 random(3);
  for (int size : {0, 1, 2, 30, 64, 65, 300, 3000}) {
    std::set<std::uint32_t> ids;
    while (static_cast<int>(ids.size()) < size) {
      std::uint32_t const kind = random() % 2 == 0 ? 0x10000000u : 0x20000000u;
      ids.insert(kind | static_cast<std::uint32_t>(random() % 5000));
    }
    qor::SentenceIds const copy(ids);
    for (std::uint32_t kind : {0u, 0x10000000u, 0x20000000u}) {
      for (std::uint32_t id = 0; id < 5000; ++id) {
        ASSERT_EQ(copy.contains(kind | id), ids.count(kind | id) != 0) << size << " " << id;
      }
    }
    EXPECT_EQ(copy.contains(0xFFFFFFFFu), ids.count(0xFFFFFFFFu) != 0);
  }
}

}  // namespace
