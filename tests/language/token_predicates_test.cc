/*
 * Checks has_property and has_pos on hand-built Tokens, whose readings (morph_data) carry a pos
 * string, a stem, a weight and a feature list.
 */
#include "language/token_predicates.h"

#include <string>

#include <gtest/gtest.h>

#include "foundation/pos_table.h"

namespace {

using qor::Token;

// A property is found in the token's own property set or in the features of any reading, and only
// by whole value: "fa" does not match "fam".
TEST(TokenPredicatesTest, PropertyComesFromThePropertySetOrAnyReadingsFeatures) {
  Token token("Smith", 0, 5);
  EXPECT_FALSE(qor::has_property(token, "fam"));
  token.properties.insert("init-cap");
  EXPECT_TRUE(qor::has_property(token, "init-cap"));
  token.morph_data.emplace_back("Nn-Std", "smith", 0.0);
  token.morph_data.emplace_back("Prop-Std", "Smith", 0.0);
  token.morph_data.back().features = {"sg", "fam"};
  EXPECT_TRUE(qor::has_property(token, "fam"));
  EXPECT_FALSE(qor::has_property(token, "fa"));
}

TEST(TokenPredicatesTest, PartOfSpeechByRootClassAndByPrefix) {
  // Root ids come from pos_table, so these checks use whatever ids it assigns.
  unsigned const prop = qor::language::pos_table::get_root_pos_id("Prop");
  unsigned const noun = qor::language::pos_table::get_root_pos_id("Nn");
  Token token("Smith's", 0, 7);
  EXPECT_FALSE(qor::has_pos(&token, prop));
  // With no readings, every query is false, even for an empty pos string.
  EXPECT_FALSE(qor::has_pos(&token, std::string("")));
  token.morph_data.emplace_back("Nn-Std", "smith", 0.0);
  token.morph_data.emplace_back("Prop-Gen", "Smith", 0.0);
  // Given a root id, any reading whose pos begins with that root counts: "Prop-Gen" gives Prop and
  // "Nn-Std" gives Nn.
  EXPECT_TRUE(qor::has_pos(&token, prop));
  EXPECT_TRUE(qor::has_pos(&token, noun));
  EXPECT_FALSE(qor::has_pos(&token, qor::language::pos_table::get_root_pos_id("V")));
  // Given a string, has_pos matches a reading's full pos or its root alone, but not another
  // subtype or a longer pos.
  EXPECT_TRUE(qor::has_pos(&token, std::string("Prop-Gen")));
  EXPECT_TRUE(qor::has_pos(&token, std::string("Prop")));
  EXPECT_FALSE(qor::has_pos(&token, std::string("Prop-Std")));
  EXPECT_FALSE(qor::has_pos(&token, std::string("Prop-Gen-Sg")));
}

}  // namespace
