#include "afst/tag_lookup.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

#include "afst/afst.h"
#include "afst/lookup.h"
#include "support/lexicon.h"

namespace {

using qor::afst::TagLookup;
using testing::ElementsAre;

std::vector<std::string> words_of(const std::string& tag) {
  std::vector<std::string> out;
  for (auto const& [begin, end] : qor::afst::is_camelcase(tag)) out.emplace_back(begin, end);
  return out;
}

TEST(TagWordsTest, SplitsAtCaseChangesDigitsAndUnderscores) {
  struct Case {
    std::string tag;
    std::vector<std::string> words;
  };
  for (Case const& c : std::vector<Case>{
           {"#NewYork", {"New", "York"}},
           {"#HTMLParser", {"HTML", "Parser"}},
           {"#iPhone", {"iPhone"}},
           {"#Top10Songs", {"Top", "10", "Songs"}},
           {"#A10", {"A", "10"}},
           {"#new_york", {"new", "", "york"}},
           {"#New__York", {"New", "", "", "York"}},
           {"#a__b", {"a", "", "b"}},
           {"#_ab", {"", "ab"}},
           {"#NASA_Top", {"NASA", "Top"}},
           {"#york_", {"york", "_"}},
           {"#YORK_", {"YORK_"}},
           {"#ab#cd", {"ab", "cd"}},
           {"#ÄrzteTag", {"Ärzte", "Tag"}},
           {"@x", {"x"}},
           {"#", {}},
           {"x", {}},
           {"", {}},
       }) {
    EXPECT_EQ(words_of(c.tag), c.words) << c.tag;
  }
}

TEST(TagWordsTest, Predicates) {
  using qor::afst::all_caps;
  auto const range = [](const std::string& text) {
    return std::make_pair(text.data(), text.data() + text.size());
  };
  std::string const empty, upper = "ABÄ", mixed = "AbC", digits = "A1";
  EXPECT_TRUE(all_caps(range(empty)));
  EXPECT_TRUE(all_caps(range(upper)));
  EXPECT_FALSE(all_caps(range(mixed)));
  EXPECT_FALSE(all_caps(range(digits)));
  EXPECT_TRUE(qor::afst::is_tag_begin_char('#'));
  EXPECT_TRUE(qor::afst::is_tag_begin_char('@'));
  EXPECT_FALSE(qor::afst::is_tag_begin_char('$'));
  EXPECT_EQ(qor::afst::get_tag_property("#x"), "#+hash-tag");
  EXPECT_EQ(qor::afst::get_tag_property("@x"), "#+add-tag");
  EXPECT_EQ(qor::afst::get_tag_property("x#"), "");
  EXPECT_EQ(qor::afst::get_tag_property(""), "");
}

class TagLookupTest : public testing::Test {
 protected:
  std::shared_ptr<qor::afst::AFst> lexicon_ = zentak_test::make_lexicon({
      "new:new[+Adj]", "york:york[+Prop]", "top:top[+Adj]", "songs:song[+Nn+Pl]",
      "Songs:Songs[+Prop]", "usa:usa[+Prop]", "nasa:nasa[+Prop]", "über:über[+Adv]",
      "see:see[+Nn]", "ⱥ:ⱥ[+Nn]",
  });
  TagLookup lookup_{lexicon_, qor::afst::get_lowercase_converter()};
};

TEST_F(TagLookupTest, CamelCasedTags) {
  EXPECT_EQ(lookup_.type(), 9);
  EXPECT_THAT(lookup_.up("#NewYork"), ElementsAre("#+hash-tag#new+Adj#york+Prop"));
  EXPECT_THAT(lookup_.up("@NewYork"), ElementsAre("#+add-tag#new+Adj#york+Prop"));
  // As written first ("Songs"), then through the converter; numbers as such.
  EXPECT_THAT(lookup_.up("#Top10Songs"), ElementsAre("#+hash-tag#top+Adj#10+Num-Std#Songs+Prop"));
  // Unknown words fall back on a tag of their own.
  EXPECT_THAT(lookup_.up("#NewXyz"), ElementsAre("#+hash-tag#new+Adj#Xyz+Nn-Std+TLNF"));
  // Capitals: three letters go through the converter, others do not.
  EXPECT_THAT(lookup_.up("#USA"), ElementsAre("#+hash-tag#usa+Prop"));
  EXPECT_THAT(lookup_.up("#NASA"), ElementsAre("#+hash-tag#NASA+Nn-Std+all-cap"));
  EXPECT_THAT(lookup_.up("#XYZ"), ElementsAre("#+hash-tag#XYZ+Nn-Std+all-cap"));
  EXPECT_THAT(lookup_.up("#NASA_Top"), ElementsAre("#+hash-tag#NASA+Nn-Std+all-cap#top+Adj"));
  // "_" belongs to no word; one behind a word that had ended closes an empty
  // word, which reads as capitals.
  EXPECT_THAT(lookup_.up("#New__York"),
              ElementsAre("#+hash-tag#new+Adj#+Nn-Std+all-cap#+Nn-Std+all-cap#york+Prop"));
  EXPECT_THAT(lookup_.up("#_newyork"),
              ElementsAre("#+hash-tag#+Nn-Std+all-cap#newyork+Nn-Std+TLNF"));
}

TEST_F(TagLookupTest, WithoutAConverter) {
  TagLookup lookup(lexicon_, nullptr);
  EXPECT_THAT(lookup.up("#NewYork"),
              ElementsAre("#+hash-tag#New+Nn-Std+TLNF#York+Nn-Std+TLNF"));
  EXPECT_THAT(lookup.up("#USA"), ElementsAre("#+hash-tag#USA+Nn-Std+all-cap"));
}

TEST_F(TagLookupTest, LowerCaseTagsAreSplitLikeCompounds) {
  EXPECT_THAT(lookup_.up("#newyork"), ElementsAre("#+hash-tag#new+Adj#york+Prop"));
  EXPECT_THAT(lookup_.up("@newyork"), ElementsAre("#+add-tag#new+Adj#york+Prop"));
  // A second tag character is skipped; the property is the first one's.
  EXPECT_THAT(lookup_.up("##newyork"), ElementsAre("#+hash-tag#new+Adj#york+Prop"));
  EXPECT_THAT(lookup_.up("@#newyork"), ElementsAre("#+add-tag#new+Adj#york+Prop"));
  // Digits are stepped over.
  EXPECT_THAT(lookup_.up("#top10"), ElementsAre("#+hash-tag#top+Adj#10+Num"));
  // The first letter decides, decoded whole: "ü" is lower case although its
  // lead byte, read as a code point, is a capital.
  EXPECT_THAT(lookup_.up("#ⱥsee"), ElementsAre("#+hash-tag#ⱥ+Nn#see+Nn"));
  EXPECT_THAT(lookup_.up("#übersee"), ElementsAre("#+hash-tag#über+Adv#see+Nn"));
  // A single word, or what does not split, gives nothing.
  EXPECT_THAT(lookup_.up("#york"), ElementsAre());
  EXPECT_THAT(lookup_.up("#yorkx"), ElementsAre());
}

// Digit runs multiply the routes of a lower-case tag: with the sample
// lexicon's number entry every shorter number that ends inside a run leads on
// behind the run, so k runs of n digits make n^k routes. The search stops
// after a bounded number of levels and keeps what it found first: the
// longest components, which the selection prefers anyway.
TEST(TagLookupDigitRunsTest, ManyLongRunsEndAtTheSearchLimit) {
  std::shared_ptr<fst::StdVectorFst> const sample(
      fst::StdVectorFst::Read(ZENTAK_GENERATED_LEXICON));
  ASSERT_TRUE(sample);
  TagLookup lookup(sample, qor::afst::get_lowercase_converter());
  auto const tag = [](const std::string& run, int runs) {
    std::string text = "@haus";
    for (int i = 0; i < runs; ++i) text += "-" + run;
    return text;
  };
  // A whole run is one component, the number entry's ("input+Num").
  auto const reading = [](const std::string& first, int runs) {
    std::string text = "#+add-tag#" + first;
    for (int i = 0; i < runs; ++i) text += "#input+Num";
    return text;
  };
  // Few short runs are searched to the end: the routes of the two analyses
  // of "haus" that sort first tie.
  EXPECT_THAT(lookup.up(tag("123", 3)),
              ElementsAre(reading("haus+Verb", 3), reading("haus+Adj", 3)));
  // 15^5 and 20^5 routes: the search ends inside the routes of the first
  // analysis, whose route with the fewest parts makes the one reading.
  for (std::string const run : {"123456789012345", "12345678901234567890"}) {
    EXPECT_THAT(lookup.up(tag(run, 5)), ElementsAre(reading("haus+Verb", 5))) << run;
  }
}

TEST_F(TagLookupTest, NotATag) {
  for (std::string const word : {"NewYork", "newyork", "", "#", "@", "$NewYork"}) {
    EXPECT_THAT(lookup_.up(word), ElementsAre()) << word;
  }
}

TEST_F(TagLookupTest, MalformedUtf8IsReported) {
  EXPECT_THROW(lookup_.up("#New\xFFYork"), utf8::exception);
  EXPECT_THROW(lookup_.up("#new\xC3"), utf8::exception);
}

}  // namespace
