/*
 * Checks the lookup conditions built from a language's conditions configuration. condition_factory
 * makes one pos, property or regex condition from a JSON element, make_conditions builds the
 * ordered list, and get_condition picks the first condition that accepts a token. A condition
 * accepts a token through is_valid, supplies the text to look up through text, and changes the
 * token through action, by overwriting or merging. make_token builds tokens with chosen properties
 * and readings so that each rule can be tried on its own.
 */
#include "language/lookup_condition.h"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/exception.h"
#include "foundation/pos_table.h"

namespace {

using nlohmann::json;
using qor::LookupConditionInterface;
using qor::Token;
using ::testing::EndsWith;
using ::testing::IsEmpty;

// A token with `properties` and one reading per (pos, stem) pair.
std::unique_ptr<Token> make_token(
    std::string const& literal, std::vector<std::string> const& properties = {},
    std::vector<std::pair<std::string, std::string>> const& readings = {}) {
  auto token = std::make_unique<Token>(literal, 0, static_cast<std::uint32_t>(literal.size()));
  token->properties.insert(properties.begin(), properties.end());
  // Each (pos, stem) pair becomes one morph_data reading, in the given order; tests that need
  // components or features add them to the first reading afterwards.
  for (auto const& [pos, stem] : readings) token->morph_data.emplace_back(pos, stem, 1.0);
  return token;
}

std::shared_ptr<LookupConditionInterface> make(json const& element) {
  return qor::condition_factory(element);
}

TEST(LookupConditionTest, WithoutConditionsTokensMarkedNotFoundAreLookedUpByLiteral) {
  // Without a conditions key, whether the config is an empty object, an array or holds another
  // key, there is exactly one default condition. It accepts an nf token, returns the token's own
  // literal (the same address) as the text, and overwrites; a token without nf gets no condition.
  for (json const& config : {json::object(), json::array(), json{{"other", 1}}}) {
    qor::LookupConditions const conditions = qor::make_conditions(config);
    ASSERT_EQ(conditions.size(), 1u) << config;
    auto const unknown = make_token("Qwz", {"nf"}, {{"Nn-Std", "qwz-stem"}});
    EXPECT_EQ(qor::get_condition(conditions, *unknown), conditions[0].get());
    EXPECT_EQ(&conditions[0]->text(*unknown), &unknown->literal);
    EXPECT_EQ(conditions[0]->action_type(), LookupConditionInterface::kOverwrite);
    EXPECT_EQ(qor::get_condition(conditions, *make_token("dog", {"init-cap"})), nullptr);
  }
  // An explicit empty conditions array gives no conditions at all, unlike a missing key.
  EXPECT_THAT(qor::make_conditions(json{{"conditions", json::array()}}), IsEmpty());
}

TEST(LookupConditionTest, PosConditionOnARootAcceptsReadingsAndComponentsOfThatRoot) {
  auto const condition = make({{"type", "pos"}, {"value", "Nn"}});
  auto const* by_root = dynamic_cast<qor::PosIdLookup const*>(condition.get());
  ASSERT_NE(by_root, nullptr);
  // A bare root tag such as Nn becomes a PosIdLookup holding that root's id from the pos table.
  EXPECT_EQ(by_root->root_id(), qor::language::pos_table::get_root_pos_id("Nn"));
  EXPECT_TRUE(condition->is_valid(*make_token("dogs", {}, {{"Nn-Pl", "dog"}})));
  auto compound = make_token("bluebird", {}, {{"Adj", "blue"}});
  EXPECT_FALSE(condition->is_valid(*compound));
  compound->morph_data.front().components.emplace_back("Nn-Sg", "bird", 1.0);
  // A compound passes once one of its components has the Nn root, even though its own reading is
  // Adj.
  EXPECT_TRUE(condition->is_valid(*compound));
  EXPECT_FALSE(condition->is_valid(*make_token("walk", {}, {{"V-Pres", "walk"}})));
  // A token whose literal is Nn but has no readings fails, because only readings are tested.
  EXPECT_FALSE(condition->is_valid(*make_token("Nn")));
}

TEST(LookupConditionTest, PosConditionOnALongerTagTestsThePrefix) {
  auto const condition = make({{"type", "pos"}, {"value", "Nn-Pl"}});
  auto const* by_prefix = dynamic_cast<qor::PosStartWithLookup const*>(condition.get());
  ASSERT_NE(by_prefix, nullptr);
  // A longer tag becomes a PosStartWithLookup that tests reading tags as a prefix, so Nn-Pl-Gen
  // passes and Nn-Sg fails.
  EXPECT_EQ(by_prefix->prefix(), "Nn-Pl");
  EXPECT_TRUE(condition->is_valid(*make_token("dogs", {}, {{"Nn-Pl-Gen", "dog"}})));
  EXPECT_FALSE(condition->is_valid(*make_token("dog", {}, {{"Nn-Sg", "dog"}})));
  auto compound = make_token("bluebirds", {}, {{"Adj", "blue"}});
  compound->morph_data.front().components.emplace_back("Nn-Pl", "bird", 1.0);
  EXPECT_TRUE(condition->is_valid(*compound));
}

TEST(LookupConditionTest, PropertyConditionNeedsEveryNameAndNoNegatedOne) {
  // nf,!abbrev means that nf must be present and abbrev absent, so a token with no properties
  // fails.
  auto const condition = make({{"type", "property"}, {"value", "nf,!abbrev"}});
  EXPECT_TRUE(condition->is_valid(*make_token("x", {"nf"})));
  EXPECT_FALSE(condition->is_valid(*make_token("x", {"nf", "abbrev"})));
  EXPECT_FALSE(condition->is_valid(*make_token("x")));
  // A reading's feature counts as a property.
  auto featured = make_token("Dr.", {"nf"}, {{"Prop", "Dr."}});
  featured->morph_data.front().features.push_back("abbrev");
  // The abbrev feature on the first reading rejects the token just as the property would.
  EXPECT_FALSE(condition->is_valid(*featured));
}

TEST(LookupConditionTest, EmptyPiecesOfAPropertyListAreIgnored) {
  using Entries = qor::PropertyLookup::Entries;
  // Empty pieces between commas are dropped, and each entry pairs a name with whether it is
  // negated, so ,nf, gives the single entry nf.
  EXPECT_EQ(qor::PropertyLookup(",nf,").entries(), (Entries{{"nf", false}}));
  EXPECT_EQ(qor::PropertyLookup("nf,,!abbrev").entries(),
            (Entries{{"nf", false}, {"abbrev", true}}));
  EXPECT_THAT(qor::PropertyLookup("").entries(), IsEmpty());
  auto const condition = make({{"type", "property"}, {"value", ",nf,"}});
  EXPECT_TRUE(condition->is_valid(*make_token("x", {"nf"})));
  EXPECT_FALSE(condition->is_valid(*make_token("x", {"init-cap"})));
}

TEST(LookupConditionTest, RegexTestsTheLiteralWhileTheInputPicksTheLookedUpText) {
  auto const condition =
      make({{"type", "regex"}, {"value", "[a-z]+s"}, {"input", "stem"}});
  auto const dogs = make_token("dogs", {}, {{"Nn-Pl", "dog"}, {"V-Pres", "dogs-verb"}});
  EXPECT_TRUE(condition->is_valid(*dogs));
  // input stem makes text return the first reading's stem, and with no readings it returns the
  // literal itself.
  EXPECT_EQ(condition->text(*dogs), "dog");
  EXPECT_FALSE(condition->is_valid(*make_token("dog", {}, {{"Nn-Sg", "dogs"}})));
  EXPECT_FALSE(condition->is_valid(*make_token("xdogsx")));
  auto const bare = make_token("cats");
  EXPECT_TRUE(condition->is_valid(*bare));
  EXPECT_EQ(&condition->text(*bare), &bare->literal);
  auto const by_lemma = make({{"type", "regex"}, {"value", ".*"}, {"input", "lemma"}});
  // lemma also gives the first reading's stem for dogs, while literal gives the literal.
  EXPECT_EQ(by_lemma->text(*dogs), "dog");
  auto const by_literal = make({{"type", "regex"}, {"value", ".*"}, {"input", "literal"}});
  EXPECT_EQ(by_literal->text(*dogs), "dogs");
}

TEST(LookupConditionTest, TheFirstAcceptingConditionApplies) {
  // Conditions are tried in list order: etc. has both properties and takes the first, qwz has only
  // nf and takes the second with its merge action, and dog falls through to the catch-all regex.
  qor::LookupConditions const conditions = qor::make_conditions(
      json{{"conditions",
            {{{"type", "property"}, {"value", "abbrev"}, {"input", "stem"}},
             {{"type", "property"}, {"value", "nf"}, {"action", "merge"}},
             {{"type", "regex"}, {"value", ".*"}}}}});
  ASSERT_EQ(conditions.size(), 3u);
  auto const both = make_token("etc.", {"nf", "abbrev"}, {{"Abbr", "etc"}});
  EXPECT_EQ(qor::get_condition(conditions, *both), conditions[0].get());
  auto const unknown = make_token("qwz", {"nf"});
  EXPECT_EQ(qor::get_condition(conditions, *unknown), conditions[1].get());
  EXPECT_EQ(qor::get_condition(conditions, *unknown)->action_type(),
            LookupConditionInterface::kMerge);
  EXPECT_EQ(qor::get_condition(conditions, *make_token("dog")), conditions[2].get());
}

TEST(LookupConditionTest, OverwriteClearsPropertiesAndReadingsWhileMergeKeepsThem) {
  auto overwritten = make_token("dog", {"nf", "init-cap"}, {{"Nn-Sg", "dog"}});
  // Overwrite, the default action, empties both the properties and the readings, while merge
  // leaves both as they were.
  make({{"type", "property"}, {"value", "nf"}})->action(*overwritten);
  EXPECT_THAT(overwritten->properties, IsEmpty());
  EXPECT_THAT(overwritten->morph_data, IsEmpty());
  auto merged = make_token("dog", {"nf"}, {{"Nn-Sg", "dog"}});
  make({{"type", "property"}, {"value", "nf"}, {"action", "merge"}})->action(*merged);
  EXPECT_EQ(merged->properties.count("nf"), 1u);
  EXPECT_EQ(merged->morph_data.size(), 1u);
  auto const explicit_overwrite =
      make({{"type", "property"}, {"value", "nf"}, {"action", "overwrite"}});
  EXPECT_EQ(explicit_overwrite->action_type(), LookupConditionInterface::kOverwrite);
}

TEST(LookupConditionTest, BadElementsFailTheLoadWithTheirMessage) {
  struct Case {
    json element;
    std::string message;
  };
  std::string const language = "Invalid language configuration in conditions sections. ";
  // Elements without a type key, including arrays and plain strings, report type missing. A type
  // that is not a known name, even a number, reports type not supported, and bad action or input
  // values report their allowed choices.
  std::vector<Case> const cases = {
      {{{"value", "nf"}}, language + "type missing"},
      {json::array({"type", "pos"}), language + "type missing"},
      {"pos", language + "type missing"},
      {{{"type", "x"}, {"value", "nf"}}, language + "type not supported"},
      {{{"type", 1}, {"value", "nf"}}, language + "type not supported"},
      {{{"type", "property"}, {"value", "nf"}, {"action", "keep"}},
       language + "unknown action, choices [overwrite,merge]"},
      {{{"type", "property"}, {"value", "nf"}, {"input", "word"}},
       "Invalid input configuration in conditions sections. unknown input_type, choices "
       "[literal,lemma]"},
  };
  for (Case const& c : cases) {
    try {
      qor::make_conditions(json{{"conditions", {c.element}}});
      ADD_FAILURE() << c.element << " was accepted";
    } catch (qor::Exception const& error) {
      EXPECT_EQ(error.what(), c.message) << c.element;
    }
  }
}

TEST(LookupConditionTest, ValuesOfTheWrongTypeOrAnInvalidExpressionFail) {
  // Values of the wrong JSON type raise the json library's type_error rather than qor::Exception,
  // so only the end of the message is compared.
  std::vector<std::pair<json, std::string>> const wrong_types = {
      {{{"type", "pos"}, {"value", 5}}, "type must be string, but is number"},
      {{{"type", "property"}, {"value", "nf"}, {"action", true}},
       "type must be string, but is boolean"},
      {{{"type", "property"}, {"value", "nf"}, {"input", json::array()}},
       "type must be string, but is array"},
  };
  for (auto const& [element, tail] : wrong_types) {
    try {
      make(element);
      ADD_FAILURE() << element << " was accepted";
    } catch (json::type_error const& error) {
      EXPECT_THAT(error.what(), EndsWith(tail)) << element;
    }
  }
  // An unbalanced pattern also fails when the condition is made; the exception type is not
  // checked.
  EXPECT_ANY_THROW(make({{"type", "regex"}, {"value", "(unbalanced"}}));
}

}  // namespace
