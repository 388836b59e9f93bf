/*
 * Checks that streaming qor::encoded_quoted_string writes its text as a JSON string literal: in
 * double quotes, with quotes, backslashes and control bytes escaped and other bytes passed
 * through. The quoted helper captures that output for one value.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/quoted_string.h"

namespace {

std::string quoted(std::string const& text) {
  std::ostringstream out;
  out << qor::encoded_quoted_string(text);
  return out.str();
}

TEST(EncodedQuotedStringTest, WritesEscapedTextBetweenQuotes) {
  struct Case {
    std::string text, json;
  } const cases[] = {
      {"", R"("")"},
      {"North Lake", R"("North Lake")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"a\\b", R"("a\\b")"},
      {"line\nbreak\ttab", R"("line\nbreak\ttab")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\x1b", R"("\u001b")"},
      {"a/b \xc3\xa9", "\"a/b \xc3\xa9\""},
  };
  for (auto const& c : cases) EXPECT_EQ(quoted(c.text), c.json) << c.json;
}

TEST(EncodedQuotedStringTest, ChainsInOneExpression) {
  std::ostringstream out;
  std::string const key = "k\"", value = "v";
  // The wrapper streams between ordinary insertions, so a JSON member can be written in one
  // expression, with the quote in the key escaped.
  out << '{' << qor::encoded_quoted_string(key) << ':' << qor::encoded_quoted_string(value) << '}';
  EXPECT_EQ(out.str(), R"({"k\"":"v"})");
}

}  // namespace
