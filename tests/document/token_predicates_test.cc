/*
 * Checks the token predicates against hand-built Tokens. A property is found either in the token's
 * own property set or among the features of any of its morphological readings. A part of speech is
 * matched by root class id or by tag string. The *_components variants are the only ones that look
 * inside the component readings of a compound.
 */
#include "document/token_predicates.h"

#include <string>

#include <gtest/gtest.h>

#include "foundation/pos_table.h"

namespace {

using qor::Token;

// "fa" is a prefix of the feature "fam" and still fails, so features match whole.
// has_token_property agrees with has_property for a value from the property set and for one from a
// reading's features.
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
  EXPECT_TRUE(qor::has_token_property(token, "fam"));
  EXPECT_TRUE(qor::has_token_property(token, "init-cap"));
  EXPECT_FALSE(qor::has_token_property(token, "fa"));
}

// A tag string matches a reading's full tag, as with "Prop-Gen", or the part before its first
// hyphen, as with "Prop". It fails for another suffix ("Prop-Std") or a longer tag
// ("Prop-Gen-Sg"). A root id matches when any reading has that root, so the "Nn-Std" reading makes
// the noun check pass.
TEST(TokenPredicatesTest, PartOfSpeechByRootClassAndByPrefix) {
  unsigned const prop = qor::language::pos_table::get_root_pos_id("Prop");
  unsigned const noun = qor::language::pos_table::get_root_pos_id("Nn");
  Token token("Smith's", 0, 7);
  EXPECT_FALSE(qor::has_pos(&token, prop));
  EXPECT_FALSE(qor::has_pos(&token, std::string("")));
  token.morph_data.emplace_back("Nn-Std", "smith", 0.0);
  token.morph_data.emplace_back("Prop-Gen", "Smith", 0.0);
  EXPECT_TRUE(qor::has_pos(&token, prop));
  EXPECT_TRUE(qor::has_pos(&token, noun));
  EXPECT_FALSE(qor::has_pos(&token, qor::language::pos_table::get_root_pos_id("V")));
  EXPECT_TRUE(qor::has_pos(&token, std::string("Prop-Gen")));
  EXPECT_TRUE(qor::has_pos(&token, std::string("Prop")));
  EXPECT_FALSE(qor::has_pos(&token, std::string("Prop-Std")));
  EXPECT_FALSE(qor::has_pos(&token, std::string("Prop-Gen-Sg")));
}

// The compound reading's own tag is "Adj", so has_pos finds no noun. Only has_pos_components
// reaches the "Nn-Pl" component, by root id and by exact tag. "Nn-Sg" and the verb root still fail
// there.
TEST(TokenPredicatesTest, ComponentReadingsCountForTheComponentForms) {
  unsigned const noun = qor::language::pos_table::get_root_pos_id("Nn");
  Token token("bluebirds", 0, 9);
  token.morph_data.emplace_back("Adj", "blue", 0.0);
  qor::MorphData& compound = token.morph_data.back();
  compound.components.emplace_back("Adj", "blue", 0.0);
  compound.components.emplace_back("Nn-Pl", "bird", 0.0);
  EXPECT_FALSE(qor::has_pos(&token, noun));
  EXPECT_FALSE(qor::has_pos(&token, std::string("Nn-Pl")));
  EXPECT_TRUE(qor::has_pos_components(&token, noun));
  EXPECT_TRUE(qor::has_pos_components(&token, std::string("Nn-Pl")));
  EXPECT_TRUE(qor::has_pos_components(&token, std::string("Adj")));
  EXPECT_FALSE(qor::has_pos_components(&token, std::string("Nn-Sg")));
  EXPECT_FALSE(qor::has_pos_components(&token, qor::language::pos_table::get_root_pos_id("V")));
}

}  // namespace
