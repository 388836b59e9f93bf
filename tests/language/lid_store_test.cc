#include "language/lid_store.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "foundation/options.h"
#include "support/lexicon.h"
#include "support/tiny_lid_model.h"

namespace {

using qor::lid::LIDStore;
using qor::lid::SectionDetectionResult;

std::unique_ptr<LIDStore> make_store(char const* options = "") {
  return std::make_unique<LIDStore>(zentak_test::tiny_lid_model(),
                                    qor::convert_string_to_api_options(options));
}

SectionDetectionResult identify(LIDStore& store, std::string const& text) {
  return store.identify_language(text.data(), text.size());
}

std::string repeat(std::string const& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

constexpr char kEnglish[] = "the dog is here and the cat is there";
constexpr char kGerman[] = "der Hund ist hier und die Katze ist da";

TEST(LidStoreTest, IdentifiesEnglishAndGerman) {
  auto store = make_store();
  SectionDetectionResult const english = identify(*store, kEnglish);
  EXPECT_EQ(english.language, "english");
  EXPECT_TRUE(english.detected);
  EXPECT_EQ(english.word_count, 9);
  EXPECT_EQ(english.hits, 9);
  EXPECT_EQ(english.probability, 1.0);  // the only candidate
  ASSERT_EQ(english.languages.size(), 1u);
  EXPECT_EQ(english.languages.at("EN").score, 10 + 3 + 6 + 4 + 8 + 10 + 3 + 6 + 4);

  // "Hund" and "Katze" are skipped as names; "die" votes DE5 and EN2.
  SectionDetectionResult const german = identify(*store, kGerman);
  EXPECT_EQ(german.language, "german");
  EXPECT_TRUE(german.detected);
  EXPECT_EQ(german.word_count, 7);
  EXPECT_EQ(german.hits, 6);
  ASSERT_EQ(german.languages.size(), 2u);
  EXPECT_EQ(german.languages.at("DE").score, 10 + 6 + 4 + 8 + 5 + 6);
  EXPECT_EQ(german.languages.at("EN").count, 1);
  double const de = 39.0 * 6 / 7;
  double const en = 2.0 * 1 / 7;
  EXPECT_DOUBLE_EQ(german.probability, (de - en) / de);

  auto codes = make_store(R"({"long_names":"false"})");
  EXPECT_EQ(identify(*codes, kEnglish).language, "EN");
  EXPECT_EQ(identify(*codes, kGerman).language, "DE");
}

TEST(LidStoreTest, WordsScoredSeenThroughCountsAndTallies) {
  struct Case {
    char const* text;
    int word_count;
    char const* language;
    bool detected;
    int hits;
  };
  Case const cases[] = {
      // "The" opens the text and is lowered: EN 10 against DE 8 from one
      // vote each stays undecided.
      {"The und", 2, "english", false, 0},
      // Mid-sentence "Und" is a name: only "the" and "is" vote.
      {"the Und is", 2, "english", true, 2},
      {"the xWord is", 2, "english", true, 2},
      // "Über" is looked up as it stands and misses "über" (DE).
      {"the \xC3\x9C" "ber", 2, "english", true, 1},
      {"e.g. the", 2, "english", true, 2},
      {"don't", 2, "english", false, 0},
      // The open word at the end is scored.
      {"und", 1, "german", true, 1},
      // A vote without digits weighs 0 but counts.
      {"ok", 1, "english", true, 1},
  };
  auto store = make_store();
  for (Case const& c : cases) {
    SectionDetectionResult const result = identify(*store, c.text);
    EXPECT_EQ(result.word_count, c.word_count) << c.text;
    EXPECT_EQ(result.language, c.language) << c.text;
    EXPECT_EQ(result.detected, c.detected) << c.text;
    EXPECT_EQ(result.hits, c.hits) << c.text;
  }
  EXPECT_EQ(identify(*store, "e.g. the").languages.at("EN").score, 11);
  EXPECT_EQ(identify(*store, "ok").languages.at("EN").score, 0);
}

TEST(LidStoreTest, VoteWeightsAreReadLikeStrtolAndScoresSaturate) {
  LIDStore store(zentak_test::make_lexicon({"big:[EN99999999999]", "neg:[DE-3]", "odd:[FRx7]"}),
                 nullptr);
  SectionDetectionResult const big = identify(store, "big big big");
  EXPECT_EQ(big.languages.at("EN").score, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(big.languages.at("EN").count, 3);
  EXPECT_EQ(identify(store, "neg").languages.at("DE").score, -3);
  EXPECT_EQ(identify(store, "odd").languages.at("FR").score, 0);
}

TEST(LidStoreTest, UnknownWordsVoteByBlocks) {
  auto store = make_store();
  auto restricted = make_store(R"({"language_codes":"EN,DE"})");
  std::string const chinese = "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE7\xAC\xA6";
  for (LIDStore* s : {store.get(), restricted.get()}) {
    SectionDetectionResult const result = identify(*s, chinese);
    EXPECT_EQ(result.language, "chinese");
    EXPECT_TRUE(result.detected);
    EXPECT_EQ(result.word_count, 1);
    EXPECT_EQ(result.languages.at("ZH").score, 20);
  }

  // Sundanese votes for the empty code, which never wins: the default.
  SectionDetectionResult const sundanese =
      identify(*store, "\xE1\xAE\x8A\xE1\xAE\x93 \xE1\xAE\x9E");
  EXPECT_EQ(sundanese.language, "english");
  EXPECT_FALSE(sundanese.detected);
  EXPECT_EQ(sundanese.probability, 0);
  EXPECT_EQ(sundanese.word_count, 2);

  // Balinese votes "IN", which the language table lacks: the code stays.
  std::string const balinese = "\xE1\xAC\x85\xE1\xAC\x93";
  EXPECT_EQ(identify(*store, balinese).language, "IN");
  EXPECT_EQ(identify(*make_store(R"({"long_names":"false"})"), balinese).language, "IN");
}

TEST(LidStoreTest, UndecidedWordsFallBackToTheBlocksOfTheWholeText) {
  // "the", "und" and the Greek word (by blocks) leave the words undecided;
  // the Greek letters of the whole text then decide, with no hits.
  auto store = make_store();
  SectionDetectionResult const result = identify(*store, "the und 1\xCE\xB1\xCE\xB2");
  EXPECT_EQ(result.language, "greek");
  EXPECT_TRUE(result.detected);
  EXPECT_EQ(result.hits, 0);
  EXPECT_TRUE(result.languages.empty());
}

TEST(LidStoreTest, EmptyTextGivesTheDefault) {
  SectionDetectionResult const result = identify(*make_store(), "");
  EXPECT_EQ(result.language, "english");
  EXPECT_FALSE(result.detected);
  EXPECT_EQ(result.word_count, 0);

  auto french = make_store(R"({"default_language":"FR","long_names":"no"})");
  EXPECT_EQ(identify(*french, "").language, "FR");
}

TEST(LidStoreTest, EarlyDecisionEveryTwoHundredFiftyWords) {
  auto store = make_store();
  // 2,000 English words: decided at the first check.
  SectionDetectionResult const english = identify(*store, repeat("the dog is here ", 500));
  EXPECT_EQ(english.language, "english");
  EXPECT_EQ(english.word_count, 250);
  EXPECT_EQ(english.hits, 250);

  // 250 evenly mixed words leave the first check undecided; the next comes
  // 250 words later.
  SectionDetectionResult const late =
      identify(*store, repeat("the der ", 125) + repeat("und ist das ", 300));
  EXPECT_EQ(late.language, "german");
  EXPECT_EQ(late.word_count, 500);

  // Never decided: every word is scored.
  SectionDetectionResult const mixed = identify(*store, repeat("the der ", 300));
  EXPECT_EQ(mixed.word_count, 600);
  EXPECT_FALSE(mixed.detected);
}

TEST(LidStoreTest, LanguageCodesLimitTheVotes) {
  auto store = make_store(R"({"language_codes":"DE,FR","default_language":"FR"})");
  EXPECT_EQ(identify(*store, "le chat est la").language, "french");
  // English votes are ignored: nothing is decided.
  SectionDetectionResult const english = identify(*store, kEnglish);
  EXPECT_EQ(english.language, "french");
  EXPECT_FALSE(english.detected);
}

TEST(LidStoreTest, InvalidDefaultLanguageIsRefused) {
  struct Case {
    char const* options;
    char const* message;
  };
  Case const cases[] = {
      {R"({"language_codes":"DE,FR"})",
       "Invalid default_language option, or is not in the default set: [EN]"},
      {R"({"default_language":"XX"})",
       "Invalid default_language option, or is not in the default set: [XX]"},
      {R"({"default_language":""})",
       "Invalid default_language option, or is not in the default set: []"},
  };
  for (Case const& c : cases) {
    try {
      make_store(c.options);
      ADD_FAILURE() << "no exception for " << c.options;
    } catch (qor::Exception const& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(LidStoreTest, MalformedTextGivesInvalidUtf8WithoutThrowing) {
  auto store = make_store();
  SectionDetectionResult result;
  ASSERT_NO_THROW(result = identify(*store, "the dog is \xFF here"));
  EXPECT_EQ(result.language, "invalid utf8");
  EXPECT_FALSE(result.detected);
  EXPECT_EQ(result.word_count, 3);
  // The store is usable afterwards.
  EXPECT_EQ(identify(*store, kEnglish).language, "english");
}

}  // namespace
