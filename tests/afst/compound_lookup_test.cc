/*
 * Tests three compound lookups that split a word into lexicon words and give one reading per
 * split: #$, the word's text, then each part's analysis behind #. All three are run on the same
 * words and on the max_components setting read from JSON. They are also run with converters that
 * change the word's length and with malformed UTF-8. CompoundLookupV3 alone gives no reading for a
 * split with a genitive part inside.
 */
#include "afst/compound_lookup.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <utf8cpp/utf8.h>

#include "afst/afst.h"
#include "afst/lexicon_source.h"
#include "afst/lookup.h"
#include "support/lexicon.h"

namespace {

using qor::afst::CompoundLookupNumbers;
using qor::afst::CompoundLookupV2;
using qor::afst::CompoundLookupV3;
using qor::afst::get_lowercase_converter;
using testing::ElementsAre;
using zentak_test::make_lexicon;

using Json = nlohmann::json;

// Besides the compound parts, landes carries a genitive analysis for the inner-genitive test, and
// the single letters a, b and c make abc a word that needs three components.
class CompoundLookupTest : public testing::Test {
 protected:
  std::shared_ptr<qor::afst::AFst> lexicon_ = make_lexicon({
      "haus:haus[+Nn]", "tür:tür[+Nn]", "arbeit:arbeit[+Nn]", "zimmer:zimmer[+Nn]",
      "ort:ort[+Nn]", "landes:land[+Nn+gen]", "amt:amt[+Nn]", "a:a[+Nn]", "b:b[+Nn]", "c:c[+Nn]",
  });
};

TEST_F(CompoundLookupTest, ReadingsOfTheWordAsWritten) {
  CompoundLookupV3 v3(lexicon_, get_lowercase_converter(), Json());
  CompoundLookupV2 v2(lexicon_, get_lowercase_converter());
  CompoundLookupNumbers numbers(lexicon_, get_lowercase_converter(), Json());
  for (qor::afst::LookupInterface* lookup :
       std::vector<qor::afst::LookupInterface*>{&v3, &v2, &numbers}) {
    // The literal part keeps the capital H, while the analyses come from the lower-cased word the
    // lexicon saw.
    EXPECT_THAT(lookup->up("Haustür"), ElementsAre("#$Haustür#haus+Nn#tür+Nn"));
    EXPECT_THAT(lookup->up("Arbeitszimmer"), ElementsAre("#$Arbeitszimmer#arbeit+Nn#zimmer+Nn"));
    // A single lexicon word is no compound; nor is what does not split.
    EXPECT_THAT(lookup->up("Haus"), ElementsAre());
    EXPECT_THAT(lookup->up("Hausboot"), ElementsAre());
  }
  EXPECT_EQ(v2.type(), 3);
  EXPECT_EQ(v3.type(), 4);
  EXPECT_EQ(numbers.type(), 5);
  // Without a converter the lexicon sees the word as written.
  CompoundLookupV3 as_written(lexicon_, nullptr, Json());
  // With a null converter the capital H matches nothing in the lexicon, so only the lower-case
  // spelling splits.
  EXPECT_THAT(as_written.up("Haustür"), ElementsAre());
  EXPECT_THAT(as_written.up("haustür"), ElementsAre("#$haustür#haus+Nn#tür+Nn"));
}

TEST_F(CompoundLookupTest, GenitivesInTheMiddle) {
  std::string const word = "Ortlandesamt";
  // Only V3 comes back empty here; V2 and the numbers lookup keep the split whose inner part land
  // is a genitive.
  EXPECT_THAT(CompoundLookupV3(lexicon_, get_lowercase_converter(), Json()).up(word),
              ElementsAre());
  EXPECT_THAT(CompoundLookupV2(lexicon_, get_lowercase_converter()).up(word),
              ElementsAre("#$Ortlandesamt#ort+Nn#land+Nn+gen#amt+Nn"));
  EXPECT_THAT(CompoundLookupNumbers(lexicon_, get_lowercase_converter(), Json()).up(word),
              ElementsAre("#$Ortlandesamt#ort+Nn#land+Nn+gen#amt+Nn"));
}

TEST_F(CompoundLookupTest, ComponentLimit) {
  CompoundLookupV3 one(lexicon_, nullptr, Json{{"max_components", 1}});
  EXPECT_EQ(one.max_components(), 1);
  EXPECT_THAT(one.up("haustür"), ElementsAre("#$haustür#haus+Nn#tür+Nn"));
  // abc needs three components: the search stops at the first route that
  // does, with nothing found before it.
  EXPECT_THAT(one.get_candidates("abc").results, ElementsAre());
  EXPECT_THAT(one.up("abc"), ElementsAre());
  CompoundLookupV3 two(lexicon_, nullptr, Json{{"max_components", 2}});
  // A limit of 2 leaves room for the three-part a, b, c route.
  EXPECT_THAT(two.up("abc"), ElementsAre("#$abc#a+Nn#b+Nn#c+Nn"));
  CompoundLookupNumbers numbers(lexicon_, nullptr, Json{{"max_components", 1}});
  EXPECT_THAT(numbers.up("abc"), ElementsAre());
}

TEST_F(CompoundLookupTest, Configuration) {
  struct Case {
    Json configuration;
    int max_components;
  };
  // Any configuration that is not an object holding max_components falls back to 12. Numbers are
  // truncated toward zero, so 2.9 gives 2 and -2.9 gives -2, and booleans count as 1 and 0. Values
  // beyond int are clamped to INT_MAX or INT_MIN, as 1e30 and -5000000000 show.
  for (Case const& c : std::vector<Case>{
           {Json(), 12},
           {Json::array(), 12},
           {Json::parse("[1, 2]"), 12},
           {Json::object(), 12},
           {Json{{"other", 3}}, 12},
           {Json{{"max_components", 5}}, 5},
           {Json{{"max_components", 0}}, 0},
           {Json{{"max_components", -3}}, -3},
           {Json{{"max_components", 2.9}}, 2},
           {Json{{"max_components", -2.9}}, -2},
           {Json{{"max_components", true}}, 1},
           {Json{{"max_components", false}}, 0},
           {Json::parse(R"({"max_components": 1e30})"), INT_MAX},
           {Json::parse(R"({"max_components": -1e30})"), INT_MIN},
           {Json::parse(R"({"max_components": 18446744073709551615})"), INT_MAX},
           {Json{{"max_components", int64_t{-5000000000}}}, INT_MIN},
       }) {
    CompoundLookupV3 lookup(lexicon_, nullptr, c.configuration);
    EXPECT_EQ(lookup.max_components(), c.max_components) << c.configuration.dump();
  }
}

TEST_F(CompoundLookupTest, ConfigurationOfTheWrongType) {
  for (Json const& configuration :
       {Json{{"max_components", "x"}}, Json{{"max_components", nullptr}},
        Json{{"max_components", Json::array()}}}) {
    try {
      CompoundLookupV3 lookup(lexicon_, nullptr, configuration);
      // Reaching this line means the constructor took a non-numeric max_components instead of
      // throwing nlohmann's type_error 302.
      ADD_FAILURE() << configuration.dump() << " was accepted";
    } catch (const Json::type_error& error) {
      EXPECT_EQ(error.id, 302);
      EXPECT_THAT(error.what(), testing::HasSubstr("type must be number, but is"));
    }
  }
  EXPECT_THROW(CompoundLookupNumbers(lexicon_, nullptr, Json{{"max_components", "x"}}),
               Json::type_error);
}

// A converter that drops hyphens: the word it gives has fewer code points.
class DropHyphens : public qor::afst::ILookupConverter {
 public:
  std::string operator()(const std::string& word) override {
    // Copies every byte but '-', so multi-byte letters pass through intact.
    std::string out;
    for (char c : word) {
      if (c != '-') out += c;
    }
    return out;
  }
};

TEST(CompoundLookupConverterTest, OffsetsComeBackToTheWordAsWritten) {
  // Lower-casing changes the byte length of these letters.
  auto const lexicon = make_lexicon({"iglu:iglu[+Nn]", "haus:haus[+Nn]", "kalt:kalt[+Adj]",
                                     "front:front[+Nn]", "straßen:straße[+Nn]",
                                     "bahn:bahn[+Nn]", "ⱥx:ⱥx[+Nn]", "ⱥⱥⱥ:ⱥⱥⱥ[+Nn]", "y:y[+Nn]"});
  struct Case {
    std::string word;
    std::string reading;
  };
  // Each reading keeps the word as written up to where the head begins, then the head in its
  // converted form. This means each split offset in the lower-cased word must be carried back to
  // the original bytes even when lower-casing changes a letter's byte length.
  for (Case const& c : std::vector<Case>{
           {"İGLUHAUS", "#$İGLUhaus#iglu+Nn#haus+Nn"},           // U+0130: 2 bytes -> 1
           {"HAUSİGLU", "#$HAUSiglu#haus+Nn#iglu+Nn"},
           {"\u212AALTFRONT", "#$\u212AALTfront#kalt+Adj#front+Nn"},  // KELVIN SIGN: 3 -> 1
           {"STRA\u1E9EENBAHN", "#$STRA\u1E9EENbahn#straße+Nn#bahn+Nn"},  // 3 -> 2
           {"ȺXY", "#$ȺXy#ⱥx+Nn#y+Nn"},                           // U+023A: 2 -> 3
           {"YȺX", "#$Yⱥx#y+Nn#ⱥx+Nn"},
           {"ȺȺȺY", "#$ȺȺȺy#ⱥⱥⱥ+Nn#y+Nn"},  // the head begins beyond the word's bytes
       }) {
    for (auto const& lookup :
         std::vector<std::shared_ptr<qor::afst::LookupInterface>>{
             std::make_shared<CompoundLookupV2>(lexicon, get_lowercase_converter()),
             std::make_shared<CompoundLookupV3>(lexicon, get_lowercase_converter(), Json()),
             std::make_shared<CompoundLookupNumbers>(lexicon, get_lowercase_converter(),
                                                     Json())}) {
      // In ȺȺȺY each Ⱥ takes 2 bytes but its lower case takes 3, so y starts at byte 9 of the
      // converted word while the word as written has only 7 bytes.
      EXPECT_THAT(lookup->up(c.word), ElementsAre(c.reading))
          << c.word << " type " << lookup->type();
    }
  }
}

TEST(CompoundLookupConverterTest, ConverterThatChangesTheNumberOfCharacters) {
  auto const lexicon = make_lexicon({"haus:haus[+Nn]", "tür:tür[+Nn]"});
  // The converted word has two code points fewer than haus--tür.
  CompoundLookupV3 lookup(lexicon, std::make_shared<DropHyphens>(), Json());
  // Nothing to carry offsets back through: the literal part is the word as
  // searched.
  EXPECT_THAT(lookup.up("haus--tür"), ElementsAre("#$haustür#haus+Nn#tür+Nn"));
}

TEST(CompoundLookupConverterTest, MalformedUtf8IsReported) {
  auto const lexicon = make_lexicon({"haus:haus[+Nn]", "tür:tür[+Nn]"});
  // \xC3 opens a two-byte sequence that the word ends before, and \xFF is never valid in UTF-8;
  // both throw, with a converter and without one.
  EXPECT_THROW(CompoundLookupV3(lexicon, get_lowercase_converter(), Json()).up("Haus\xC3"),
               utf8::exception);
  EXPECT_THROW(CompoundLookupV2(lexicon, nullptr).up("haus\xFF"), utf8::exception);
}

TEST(CompoundLookupNetworkTest, BuildsFromABareNetwork) {
  auto const network = qor::afst::build_lexicon(std::vector<std::string>{"haus:haus[+Nn]",
                                                                          "tür:tür[+Nn]"});
  // Each lookup is built straight from build_lexicon's result and must split haustür just as it
  // does with the helper's lexicon.
  EXPECT_THAT(CompoundLookupV2(network, nullptr).up("haustür"),
              ElementsAre("#$haustür#haus+Nn#tür+Nn"));
  EXPECT_THAT(CompoundLookupV3(network, nullptr, Json()).up("haustür"),
              ElementsAre("#$haustür#haus+Nn#tür+Nn"));
  EXPECT_THAT(CompoundLookupNumbers(network, nullptr, Json()).up("haustür"),
              ElementsAre("#$haustür#haus+Nn#tür+Nn"));
}

}  // namespace
