/*
 * Checks ICULookup, which gives a word at most one reading, chosen from the Unicode categories of
 * its characters, with no lexicon behind it.
 */
#include "afst/icu_lookup.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

namespace {

using qor::afst::ICULookup;
using Readings = std::vector<std::string>;

TEST(ICULookupTest, ReadingsFromCharacterCategories) {
  struct Case {
    const char* word;
    Readings readings;
  };
  // A capital followed by lower case gives +Prop-Std, a digit among letters +Num-Std, and other
  // punctuation +Punct with "#" escaped. Opening and closing marks get -Open and -Close, and a
  // currency sign gives +Nn-Sym+currency. All capitals, no capital, a single letter, combining
  // marks and math symbols give nothing.
  Case const cases[] = {
      {"Paris", {"Paris+Prop-Std"}},
      {"McDonald", {"McDonald+Prop-Std"}},
      {"\xC3\x89mile", {"\xC3\x89mile+Prop-Std"}},     // Émile
      {"PARIS", {}},
      {"paris", {}},
      {"P", {}},
      {"", {}},
      {"E\xCC\x81", {}},                               // E and a combining acute
      {"Cafe\xCC\x81", {}},  // ends in a combining mark
      {"B52", {"B52+Num-Std"}},
      {"4you", {"4you+Num-Std"}},
      {"4.5", {"4.5+Punct"}},
      {"Jean-Luc", {"Jean-Luc+Punct"}},
      {"#", {"\\#+Punct"}},
      {"#tag", {"\\#tag+Punct"}},
      {"(", {"(+Punct-Open"}},
      {"\xC2\xAB", {"\xC2\xAB+Punct-Open"}},           // «, an initial quote
      {"]", {"]+Punct-Close"}},
      {"\xC2\xBB", {"\xC2\xBB+Punct-Close"}},          // », a final quote
      {"\xE2\x82\xAC" "5", {"\xE2\x82\xAC" "5+Nn-Sym+currency"}},  // €5
      {"5\xE2\x82\xAC", {"5\xE2\x82\xAC+Nn-Sym+currency"}},
      {"a(b", {"a(b+Punct-Open"}},
      {"x+y", {}},                                     // a math symbol is none of these
  };
  ICULookup lookup(nullptr);
  EXPECT_EQ(lookup.type(), 10);
  for (Case const& c : cases) EXPECT_EQ(lookup.up(c.word), c.readings) << c.word;
}

TEST(ICULookupTest, MalformedTextAndPrinting) {
  ICULookup lookup(qor::afst::get_lowercase_converter());
  // Malformed input throws rather than yielding no reading.
  EXPECT_THROW(lookup.up("Pa\xFF"), utf8::invalid_utf8);
  testing::internal::CaptureStdout();
  lookup.print_results("Paris");
  lookup.print_results("paris");
  // Only the word that has a reading prints a line.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "  -g- Paris+Prop-Std\n");
}

}  // namespace
