/*
 * Checks how LIDStore::identify_language_sections splits a text into language sections and returns
 * them as a JSON array of objects holding a begin offset, an end offset and a language name, using
 * the tiny test model. One helper builds a fresh store for each call from an options string, and
 * another builds the expected JSON for a single section. Further tests cover the section_data and
 * long_names options, and the two free helpers update_probability and valid_condition.
 */
#include "language/lid_sections.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/options.h"
#include "language/lid_store.h"
#include "support/tiny_lid_model.h"

namespace {

using qor::lid::LIDStore;

// The byte counts fix the expected offsets: after a two-byte break the German piece starts at 36 +
// 2 = 38 and ends at 38 + 38 = 76.
std::string const kEnglishPiece = "the dog is here and the cat is there";  // 36 bytes
std::string const kGermanPiece = "der Hund ist hier und die Katze ist da";  // 38 bytes

// A new store is built on every call, so options and state from one case never reach another; the
// empty options string leaves the store at its defaults, which give long language names and no
// section text.
std::string sections(std::string const& text, char const* options = "") {
  LIDStore store(zentak_test::tiny_lid_model(), qor::convert_string_to_api_options(options));
  return store.identify_language_sections(text.data(), text.size());
}

// The result is compared as a whole string, so the key order begin_offset, end_offset, language
// matters; for example, section(0, 3, "english") gives
// {"begin_offset":0,"end_offset":3,"language":"english"}.
std::string section(int begin, int end, char const* language) {
  return "{\"begin_offset\":" + std::to_string(begin) + ",\"end_offset\":" + std::to_string(end) +
         ",\"language\":\"" + language + "\"}";
}

// Offsets are byte offsets, and the break bytes belong to the section before the cut: in "two
// languages" English ends at 38, not 36, while one break gives 36 + 1 + 38 = 75 and same-language
// joining gives 36 + 2 + 36 = 74.
TEST(LidSectionsTest, CutsAtBlankLinesBetweenLanguages) {
  struct Case {
    char const* name;
    std::string text;
    std::string json;
  };
  Case const cases[] = {
      {"empty", "", "[]"},
      {"one piece", kEnglishPiece, "[" + section(0, 36, "english") + "]"},
      {"undecided piece", "xyz", "[" + section(0, 3, "english") + "]"},
      {"invalid piece", "a\xFF", "[" + section(0, 2, "invalid utf8") + "]"},
      {"two languages", kEnglishPiece + "\n\n" + kGermanPiece,
       "[" + section(0, 38, "english") + "," + section(38, 76, "german") + "]"},
      {"carriage returns count", kEnglishPiece + "\r\n" + kGermanPiece,
       "[" + section(0, 38, "english") + "," + section(38, 76, "german") + "]"},
      {"one line break is no cut", kEnglishPiece + "\n" + kGermanPiece,
       "[" + section(0, 75, "english") + "]"},
      {"same language joins", kEnglishPiece + "\n\n" + kEnglishPiece,
       "[" + section(0, 74, "english") + "]"},
      // The first piece (12 bytes) is too short; the counter keeps its two
      // breaks and the cut falls at byte 19, inside "Hund".
      {"short first piece", "the dog is\n\n" + kGermanPiece,
       "[" + section(0, 19, "english") + "," + section(19, 50, "german") + "]"},
      // Two words are too few to stand alone: the middle piece joins the
      // English section, and the boundary comes with the German paragraph.
      {"two-word middle piece", kEnglishPiece + "\n\nund die\n\n" + kGermanPiece,
       "[" + section(0, 47, "english") + "," + section(47, 85, "german") + "]"},
      // German with much English: decided with probability 0.38, too weak to
      // stand as a section of its own.
      {"weak second section", kEnglishPiece + "\n\nder der ist und the the and",
       "[" + section(0, 65, "english") + "]"},
  };
  // The case name goes into the failure message so that a mismatch names its case.
  for (Case const& c : cases) EXPECT_EQ(sections(c.text), c.json) << c.name;
}

TEST(LidSectionsTest, OptionsShapeTheSections) {
  // The trailing newline, quote and backslash test escaping in the text field: the German section
  // ends at 76 + 3 = 79, and its text shows them escaped.
  std::string const text = kEnglishPiece + "\n\n" + kGermanPiece + "\n\"\\";
  EXPECT_EQ(sections(text, R"({"section_data":"true"})"),
            R"([{"begin_offset":0,"end_offset":38,"language":"english",)"
            R"("text":"the dog is here and the cat is there\n\n"},)"
            R"({"begin_offset":38,"end_offset":79,"language":"german",)"
            R"("text":"der Hund ist hier und die Katze ist da\n\"\\"}])");
  // With long_names false, the codes EN and DE replace the names, and the offsets do not change.
  EXPECT_EQ(sections(text, R"({"long_names":"false"})"),
            "[" + section(0, 38, "EN") + "," + section(38, 79, "DE") + "]");
}

TEST(LidSectionsTest, UpdateProbabilityAveragesOnlyStrongSources) {
  qor::lid::SectionDetectionResult target;
  target.probability = 0.9;
  target.word_count = 3;
  qor::lid::SectionDetectionResult source;
  source.word_count = 7;
  source.hits = 5;
  source.probability = 0.5;
  // A source with probability 0.5 leaves the target's 0.9 alone, yet the target's word_count and
  // hits still take the source's 7 and 5.
  qor::lid::update_probability(target, source);
  EXPECT_EQ(target.probability, 0.9);
  EXPECT_EQ(target.word_count, 7);
  EXPECT_EQ(target.hits, 5);
  source.probability = 0.7;
  qor::lid::update_probability(target, source);
  // A source with probability 0.7 is averaged in: (0.9 + 0.7) / 2 = 0.8, compared with a tolerance
  // for rounding.
  EXPECT_DOUBLE_EQ(target.probability, 0.8);
}

TEST(LidSectionsTest, ValidNeedsDetectionAndThreeWords) {
  qor::lid::SectionDetectionResult result;
  result.detected = true;
  result.word_count = 2;
  // Two detected words are too few; three pass, and three undetected words fail again.
  EXPECT_FALSE(qor::lid::valid_condition(result));
  result.word_count = 3;
  EXPECT_TRUE(qor::lid::valid_condition(result));
  result.detected = false;
  EXPECT_FALSE(qor::lid::valid_condition(result));
}

}  // namespace
