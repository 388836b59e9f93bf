#include "engine/tokenizer_rules_check.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

struct Case {
  char const* rules;
  std::optional<qor::RulePlace> quote;
};

TEST(TokenizerRulesCheckTest, FindsTheQuoteThatNoLiteralCloses) {
  Case const cases[] = {
      {"", std::nullopt},
      {"'", qor::RulePlace{1, 1}},
      {"$x = 'a';", std::nullopt},
      {"$x = [a-z];\n$y = 'a", qor::RulePlace{2, 6}},
      {"'it''s' {200};", std::nullopt},  // a quote inside a literal
      {"'' {200};", std::nullopt},       // a quote outside literals
      {"\\' {200};", std::nullopt},      // an escaped quote
      {"\\\\' {200};", qor::RulePlace{1, 3}},
      {"\\c' {200};", std::nullopt},     // the control character of a quote
      {"# it's a comment\n[a] {200};", std::nullopt},
      {"[#] {200}; 'x", qor::RulePlace{1, 12}},  // no comment inside a set
      {"'#' {200};", std::nullopt},             // nor inside a literal
      {"# x\xC2\x85'", qor::RulePlace{1, 5}},    // NEL ends a comment
      {"\xC3\xA4 'x", qor::RulePlace{1, 3}},     // offsets count code points
  };
  for (Case const& c : cases) {
    std::optional<qor::RulePlace> const quote = qor::find_unclosed_quote(c.rules);
    ASSERT_EQ(quote.has_value(), c.quote.has_value()) << c.rules;
    if (!quote) continue;
    EXPECT_EQ(quote->line, c.quote->line) << c.rules;
    EXPECT_EQ(quote->offset, c.quote->offset) << c.rules;
  }
}

}  // namespace
