/*
 * Tests MorphData, one morphological reading holding a tag, stem, weight, features and nested
 * component readings. pos_id is derived from the tag, and the tests check that it follows set_pos
 * and that a copy shares no nested state with its original.
 */
#include <string>

#include <gtest/gtest.h>

#include "document/morph_data.h"

namespace {

using qor::MorphData;

TEST(MorphDataTest, PartOfSpeechNumberFollowsTheTag) {
  MorphData reading("Nn-Std", "house", 1.0);
  EXPECT_EQ(reading.pos, "Nn-Std");
  EXPECT_EQ(reading.stem, "house");
  EXPECT_EQ(reading.weight, 1.0);
  // pos_id is looked up from the tag; the expected constants are compared as given.
  EXPECT_EQ(reading.pos_id, 0x20000Bu);
  EXPECT_TRUE(reading.features.empty());
  EXPECT_TRUE(reading.components.empty());
  reading.set_pos("Adj");
  EXPECT_EQ(reading.pos, "Adj");
  EXPECT_EQ(reading.pos_id, 0x10001u);
  // The lookup is case-sensitive: the lower-case tag is unknown and gives 0, in set_pos and in the
  // constructor alike.
  reading.set_pos("nn-std");
  EXPECT_EQ(reading.pos_id, 0u);
  EXPECT_EQ(MorphData("nn-std", "house", 0.5).pos_id, 0u);
  EXPECT_EQ(MorphData().pos_id, 0u);
}

TEST(MorphDataTest, CopyIsAnIndependentTree) {
  MorphData original("Nn", "doghouse", 2.0);
  original.features = {"Sg", "_internal"};
  original.components.emplace_back("Nn", "dog", 1.0);
  original.components.front().components.emplace_back("Nn", "d", 1.0);
  original.components.front().components.emplace_back("Nn", "og", 1.0);

  // Copying duplicates the whole component tree, so the edits two levels down in the copy must
  // leave the original unchanged.
  MorphData copy = original;
  copy.components.front().components.back().stem = "changed";
  copy.components.front().components.back().set_pos("V");
  copy.features.push_back("Pl");

  auto const& inner = original.components.front().components;
  ASSERT_EQ(inner.size(), 2u);
  EXPECT_EQ(inner.back().stem, "og");
  // set_pos on the copy did not touch the original's pos_id.
  EXPECT_EQ(inner.back().pos_id, 0x200001u);
  EXPECT_EQ(original.features.size(), 2u);
  EXPECT_EQ(copy.components.front().components.size(), 2u);
  EXPECT_EQ(copy.components.front().components.front().stem, "d");
  EXPECT_EQ(copy.weight, 2.0);
  EXPECT_EQ(copy.pos_id, original.pos_id);
}

}  // namespace
