#include "language/prebuilt_lookup.h"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "language/language_module.h"
#include "language/lookup_condition.h"
#include "support/read_sentence.h"
#include "support/tiny_document.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using zentak_test::add_read_sentence;
using zentak_test::tokens_of;
using zentak_test::weighted_readings;

// A document of "tinytag" (tiny's lexicon with a model) read back from
// JSON: the sentence "the dog xyzzy qqq walk" with the readings and
// properties it came with.
class PrebuiltLookupTest : public ::testing::Test {
 protected:
  PrebuiltLookupTest() {
    sentence_ = add_read_sentence(blackboard(), {{"the", {"Det"}},
                                                 {"dog", {}},
                                                 {"xyzzy", {"Prop"}},
                                                 {"qqq", {}},
                                                 {"walk", {"Nn-Sg"}}});
    tokens_ = tokens_of(*sentence_);
    for (int i : {1, 2, 3}) tokens_[i]->properties.insert("nf");
  }

  qor::Blackboard& blackboard() { return document_.blackboard(); }
  std::string const& found_property() { return blackboard().language_module->config_file; }
  qor::LookupConditions& conditions() { return blackboard().language_module->data->conditions; }

  zentak_test::TinyDocument document_{"tinytag"};
  qor::Sentence* sentence_;
  std::vector<qor::Token*> tokens_;
};

TEST_F(PrebuiltLookupTest, TokensWithNfAreLookedUpAgainByDefault) {
  ASSERT_FALSE(found_property().empty());
  qor::additional_dictionary_lookup_information(blackboard());
  // Known now: "nf" goes, the language's property comes, and the two
  // labels make the sentence tagged again (Det Nn-Sg beats Det V-Pres).
  EXPECT_THAT(weighted_readings(*tokens_[1]), ElementsAre("Nn-Sg 0.5"));
  EXPECT_THAT(tokens_[1]->properties, ElementsAre(found_property()));
  // Still unknown, with readings: unchanged.
  EXPECT_THAT(weighted_readings(*tokens_[2]), ElementsAre("Prop 1"));
  EXPECT_THAT(tokens_[2]->properties, ElementsAre("nf"));
  // Still unknown, without readings: the default reading.
  EXPECT_THAT(weighted_readings(*tokens_[3]), ElementsAre("Nn-Std 1"));
  EXPECT_EQ(tokens_[3]->morph_data.front().stem, "qqq");
  EXPECT_THAT(tokens_[3]->properties, ElementsAre("nf"));
  // Not selected.
  EXPECT_THAT(weighted_readings(*tokens_[4]), ElementsAre("Nn-Sg 1"));
  EXPECT_THAT(tokens_[4]->properties, IsEmpty());
}

TEST_F(PrebuiltLookupTest, WithoutConditionsNothingChanges) {
  conditions().clear();
  qor::additional_dictionary_lookup_information(blackboard());
  EXPECT_THAT(tokens_[1]->morph_data, IsEmpty());
  EXPECT_THAT(tokens_[1]->properties, ElementsAre("nf"));
  EXPECT_THAT(tokens_[3]->morph_data, IsEmpty());
}

TEST_F(PrebuiltLookupTest, AMergeConditionKeepsTheOldReadings) {
  conditions() = {qor::condition_factory(
      nlohmann::json{{"type", "pos"}, {"value", "Nn-Sg"}, {"action", "merge"}})};
  tokens_[4]->morph_data.front().stem = "old";
  qor::additional_dictionary_lookup_information(blackboard());
  // "walk" keeps its reading and gains the lexicon's two; the model, which
  // knows nothing of "walk", then keeps the first part of speech by id.
  EXPECT_THAT(weighted_readings(*tokens_[4]), ElementsAre("Nn-Sg 1", "Nn-Sg 0.5"));
  EXPECT_TRUE(tokens_[4]->properties.count(found_property()));
}

TEST_F(PrebuiltLookupTest, NoTaggingWithoutAModelOrWithTheDocumentOptionHmmOff) {
  // Without a model every path would tie and readings would go at random.
  for (auto const& [language, options] : {std::make_pair("tinytag", R"({"hmm":"false"})"),
                                          std::make_pair("tiny", "{}")}) {
    zentak_test::TinyDocument document(language, "{}", options);
    qor::Sentence* sentence =
        add_read_sentence(document.blackboard(), {{"the", {"Det"}}, {"dog", {}}});
    tokens_of(*sentence)[1]->properties.insert("nf");
    qor::additional_dictionary_lookup_information(document.blackboard());
    EXPECT_THAT(weighted_readings(*tokens_of(*sentence)[1]),
                ElementsAre("Nn-Sg 0.5", "V-Pres 0.5"))
        << language;
  }
}

}  // namespace
