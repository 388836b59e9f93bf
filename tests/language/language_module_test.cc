/*
 * Tests how a LanguageModule builds its tokenizer and reads its settings. Each get_tokenizer call
 * returns a new TokenizerFacade, built either from a configured tokenizer_locale or from a
 * compiled ICU rule image held in the module data. The fixture gives the module fresh data, and
 * configure swaps in a new config value. Config options and the rule-notation expressions for
 * abbreviations, apostrophes and measures are read from the same data. The tokenizer cache file is
 * what fills the rule image in the later tests.
 */
#include "language/language_module.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unicode/brkiter.h>
#include <unicode/rbbi.h>
#include <unicode/unistr.h>

#include "engine/tokenizer_cache.h"
#include "foundation/exception.h"
#include "language/tokenizer_facade.h"
#include "support/tiny_dapset.h"

namespace {

class LanguageModuleTest : public ::testing::Test {
 protected:
  // The data must exist before configure or get_tokenizer use it; with no data get_tokenizer
  // returns null, as the rules test shows.
  LanguageModuleTest() { module_.data = std::make_shared<qor::LanguageModuleData>(); }

  void configure(nlohmann::json config) {
    module_.data->config = std::make_shared<nlohmann::json>(std::move(config));
  }

  qor::LanguageModule module_;
};

// The number of boundaries the tokenizer finds in `text`.
int boundaries(qor::TokenizerFacade& tokenizer, char const* text) {
  icu::UnicodeString const unicode = icu::UnicodeString::fromUTF8(text);
  tokenizer.iterator->setText(unicode);
  int count = 0;
  for (int32_t p = tokenizer.iterator->first(); p != icu::BreakIterator::DONE;
       p = tokenizer.iterator->next()) {
    ++count;
  }
  return count;
}

TEST_F(LanguageModuleTest, TokenizerOfALocale) {
  configure({{"tokenizer_locale", "en"}});
  auto const tokenizer = module_.get_tokenizer();
  ASSERT_NE(tokenizer, nullptr);
  // A locale tokenizer has no rule iterator, so rule statuses cannot be read from it.
  EXPECT_EQ(tokenizer->rule_iterator, nullptr);
  EXPECT_EQ(boundaries(*tokenizer, "two words"), 4);
  EXPECT_NE(module_.get_tokenizer(), tokenizer);  // one per document

  configure({{"tokenizer_locale", 42}});
  // A locale value that is not a string surfaces as the json library's type_error.
  EXPECT_THROW(module_.get_tokenizer(), nlohmann::json::type_error);
}

TEST_F(LanguageModuleTest, TokenizerOfCompiledRules) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parse_error;
  // Letter runs get status 200 and every other character stands alone. getBinaryRules returns
  // storage owned by compiler, which must outlive the module's pointer to it.
  icu::RuleBasedBreakIterator compiler(icu::UnicodeString("[a-z]+ {200}; [^a-z];"), parse_error,
                                       status);
  ASSERT_TRUE(U_SUCCESS(status));
  uint32_t size = 0;
  uint8_t const* rules = compiler.getBinaryRules(size);
  module_.data->tokenizer_rules = rules;
  module_.data->tokenizer_rules_size = size;
  // A config that is not an object does not stop the rule image from being used.
  configure(nlohmann::json::array({"not", "an", "object"}));
  auto const tokenizer = module_.get_tokenizer();
  ASSERT_NE(tokenizer, nullptr);
  EXPECT_EQ(tokenizer->rule_iterator, tokenizer->iterator.get());
  // "ab cd" breaks at 0, 2, 3 and 5.
  EXPECT_EQ(boundaries(*tokenizer, "ab cd"), 4);

  // With neither a rule image nor a usable locale, get_tokenizer throws.
  module_.data->tokenizer_rules = nullptr;
  module_.data->tokenizer_rules_size = 0;
  try {
    module_.get_tokenizer();
    FAIL() << "no rules";
  } catch (qor::Exception const& error) {
    EXPECT_STREQ(error.what(), "ERROR: assigning tokenizer parser");
  }
  module_.data.reset();
  EXPECT_EQ(module_.get_tokenizer(), nullptr);
}

// Each token of `text` with the rule status the tokenizer gives it.
std::vector<std::pair<std::string, int>> statuses(qor::TokenizerFacade& tokenizer,
                                                  char const* text) {
  icu::UnicodeString const unicode = icu::UnicodeString::fromUTF8(text);
  tokenizer.iterator->setText(unicode);
  std::vector<std::pair<std::string, int>> tokens;
  int32_t begin = tokenizer.iterator->first();
  for (int32_t end = tokenizer.iterator->next(); end != icu::BreakIterator::DONE;
       begin = end, end = tokenizer.iterator->next()) {
    std::string token;
    unicode.tempSubString(begin, end - begin).toUTF8String(token);
    tokens.emplace_back(token, tokenizer.rule_iterator->getRuleStatus());
  }
  return tokens;
}

TEST_F(LanguageModuleTest, TinyRulesGiveTheirStatuses) {
  zentak_test::TinyDapset const tiny;
  std::string const rules = tiny.file("tiny.rules");
  // The first check compiles the rules and writes the cache; the second
  // reads the cache into an image that the data owns and frees.
  qor::check_tokenizer_cache_file(rules, "tiny", *std::make_shared<qor::LanguageModuleData>());
  qor::check_tokenizer_cache_file(rules, "tiny", *module_.data);
  ASSERT_TRUE(module_.data->tokenizer_rules_owned);

  auto const tokenizer = module_.get_tokenizer();
  ASSERT_NE(tokenizer, nullptr);
  ASSERT_EQ(tokenizer->rule_iterator, tokenizer->iterator.get());
  using Tokens = std::vector<std::pair<std::string, int>>;
  // These are the statuses each token must receive. The single spaces between words come out as
  // separate tokens with status 0.
  Tokens const sentence{{"Mr", 200},   {".", 501},   {" ", 0},   {"Smith", 200}, {" ", 0},
                        {"paid", 200}, {" ", 0},     {"$20", 514}, {",", 502},     {" ", 0},
                        {"(", 504},    {"x86", 511}, {")", 505},   {"!", 501}};
  EXPECT_EQ(statuses(*tokenizer, "Mr. Smith paid $20, (x86)!"), sentence);
  struct Case {
    char const* text;
    int status;
  };
  for (auto const& c : std::vector<Case>{{"Cafe\xCC\x81", 200},
                                         {"42", 100},
                                         {"3.5", 100},
                                         {"5kg", 511},
                                         {"20bn", 511},
                                         {"$5bn", 514},
                                         {"?", 501},
                                         {"\"", 503},
                                         {"'", 513},
                                         {"\xE2\x80\x99", 513},
                                         {"#tag", 2000},
                                         {"\xC2\xA7", 1234},
                                         {"#", 500},
                                         {";", 500},
                                         {"+", 500},
                                         {" \t\n", 0}}) {
    // Each text must come out whole, as one token with its listed status.
    EXPECT_EQ(statuses(*tokenizer, c.text), (Tokens{{c.text, c.status}})) << c.text;
  }
}

TEST_F(LanguageModuleTest, ThreadsShareOneImage) {
  // Documents of one language tokenize side by side, each with its own
  // iterator over the one image that the language data owns.
  zentak_test::TinyDapset const tiny;
  qor::check_tokenizer_cache_file(tiny.file("tiny.rules"), "tiny", *module_.data);
  char const* const text = "Mr. Smith paid $20, (x86)!";
  auto const expected = statuses(*module_.get_tokenizer(), text);
  // Each thread counts into its own slot, so the counters need no locking. Each call builds its
  // own tokenizer over the shared image.
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int& count : mismatches) {
    threads.emplace_back([&] {
      for (int round = 0; round < 50; ++round) {
        if (statuses(*module_.get_tokenizer(), text) != expected) ++count;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST_F(LanguageModuleTest, ConfigOptionsAreStrings) {
  // An absent option reads as an empty string, as does any key when the config is unset or not an
  // object. A value that is not a string throws.
  EXPECT_EQ(module_.data->get_config_option("sentyziser"), "");
  configure({{"sentyziser", "icu"}, {"tokenizer_locale", 5}});
  EXPECT_EQ(module_.data->get_config_option("sentyziser"), "icu");
  EXPECT_EQ(module_.data->get_config_option("absent"), "");
  EXPECT_THROW(module_.data->get_config_option("tokenizer_locale"), nlohmann::json::type_error);
  configure(nlohmann::json::array({"sentyziser", "icu"}));
  EXPECT_EQ(module_.data->get_config_option("sentyziser"), "");
}

TEST_F(LanguageModuleTest, ExpressionsInTheRuleNotation) {
  // An unset expression yields an empty matcher. Matching is case-sensitive, as "b." shows. An
  // expression that does not compile throws runtime_error on the next get call, not when it is
  // assigned.
  EXPECT_TRUE(module_.get_abbreviations().empty());
  module_.data->abbreviation_expression = "[A-C]\\.";
  module_.data->measure_expression = "km|mi";
  EXPECT_TRUE(module_.get_abbreviations().regex_match("B."));
  EXPECT_FALSE(module_.get_abbreviations().regex_match("b."));
  EXPECT_TRUE(module_.get_apostrophes().empty());
  EXPECT_TRUE(module_.get_measures().regex_match("mi"));

  module_.data->abbreviation_expression = "x]";
  EXPECT_THROW(module_.get_abbreviations(), std::runtime_error);
  module_.data->measure_expression = "(km";
  EXPECT_THROW(module_.get_measures(), std::runtime_error);
}

}  // namespace
