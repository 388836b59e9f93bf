#include "matching/memento_store.h"

#include <gtest/gtest.h>

namespace {

TEST(MementoStoreTest, ValueInForceFromItsRecordToTheNextOne) {
  qor::MementoStore store;
  store.add("topic", "sport", 10);
  store.add("topic", "news", 50);
  for (unsigned offset : {0u, 9u, 10u, 30u, 50u, 51u, 1000u}) {
    EXPECT_EQ(store.has("topic", "sport", offset), offset >= 10 && offset <= 50) << offset;
    EXPECT_EQ(store.has("topic", "news", offset), offset >= 50) << offset;
  }
  EXPECT_FALSE(store.has("genre", "sport", 20));
}

TEST(MementoStoreTest, RecordsAtOneLocation) {
  qor::MementoStore store;
  store.add("k", "a", 10);
  store.add("k", "b", 10);
  store.add("k", "b", 10);  // equal to the newest record there: not stored again
  EXPECT_TRUE(store.has("k", "a", 10));
  EXPECT_TRUE(store.has("k", "b", 10));
  // After the location only the value set first stays in force.
  EXPECT_TRUE(store.has("k", "a", 11));
  EXPECT_FALSE(store.has("k", "b", 11));
}

}  // namespace
