#include "language/language_module.h"

#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unicode/brkiter.h>
#include <unicode/rbbi.h>
#include <unicode/unistr.h>

#include "foundation/exception.h"
#include "language/tokenizer_facade.h"

namespace {

class LanguageModuleTest : public ::testing::Test {
 protected:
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
  EXPECT_EQ(tokenizer->rule_iterator, nullptr);
  EXPECT_EQ(boundaries(*tokenizer, "two words"), 4);
  EXPECT_NE(module_.get_tokenizer(), tokenizer);  // one per document

  configure({{"tokenizer_locale", 42}});
  EXPECT_THROW(module_.get_tokenizer(), nlohmann::json::type_error);
}

TEST_F(LanguageModuleTest, TokenizerOfCompiledRules) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parse_error;
  icu::RuleBasedBreakIterator compiler(icu::UnicodeString("[a-z]+ {200}; [^a-z];"), parse_error,
                                       status);
  ASSERT_TRUE(U_SUCCESS(status));
  uint32_t size = 0;
  uint8_t const* rules = compiler.getBinaryRules(size);
  module_.data->tokenizer_rules = rules;
  module_.data->tokenizer_rules_size = size;
  configure(nlohmann::json::array({"not", "an", "object"}));
  auto const tokenizer = module_.get_tokenizer();
  ASSERT_NE(tokenizer, nullptr);
  EXPECT_EQ(tokenizer->rule_iterator, tokenizer->iterator.get());
  EXPECT_EQ(boundaries(*tokenizer, "ab cd"), 4);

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

TEST_F(LanguageModuleTest, ExpressionsInTheRuleNotation) {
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
