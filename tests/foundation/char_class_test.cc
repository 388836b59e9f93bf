/*
 * Checks check_character_class against symbols written between colons. A symbol is either a named
 * class such as ':alpha:' or a list between '#' marks holding single items, ranges and escapes.
 * Malformed symbols answer false, while bad list content throws. A last table pins the code point
 * predicates of qor::string, with one row per code point that tells them apart.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

#include "foundation/char_class.h"
#include "foundation/exception.h"

namespace {

using qor::string::check_character_class;

// One table row: a code point, the symbol it is tested against, and the expected answer.
struct ClassCase {
  int32_t c;
  char const* symbol;
  bool expected;
};

// The non-ASCII rows show classes following Unicode properties. U+0663 counts as ':digit:', U+00E9
// as ':alnum:', and the titlecase letter U+01C5 as ':title:', which plain 'A' is not.
TEST(CharClassTest, NamedClasses) {
  ClassCase const cases[] = {
      {'a', ":alpha:", true},    {'1', ":alpha:", false},     {'A', ":lower:", false},
      {'a', ":lower:", true},    {'A', ":upper:", true},      {0x0663, ":digit:", true},
      {'f', ":xdigit:", true},   {'g', ":xdigit:", false},    {'_', ":alnum:", false},
      {0x00E9, ":alnum:", true}, {'!', ":punct:", true},      {'a', ":punct:", false},
      {0x01C5, ":title:", true}, {'A', ":title:", false},
  };
  for (auto const& k : cases) {
    // The symbol and the hex code point go into the failure message, so a failing row can be
    // found.
    EXPECT_EQ(check_character_class(k.c, k.symbol), k.expected)
        << k.symbol << " U+" << std::hex << k.c;
  }
}

TEST(CharClassTest, ListsAndRanges) {
  ClassCase const cases[] = {
      {'1', ":#0-9#:", true},
      {'0', ":#0-9#:", true},
      {'9', ":#0-9#:", true},
      {'a', ":#0-9#:", false},
      {'-', ":#a-z#:", false},
      // A leading hyphen is a member, not the start of a range.
      {'-', ":#-a#:", true},
      {'a', ":#-a#:", true},
      {'b', ":#-a#:", false},
      // A trailing hyphen ends the list with nothing matched from its item.
      {'a', ":#a-#:", false},
      {'-', ":#a-#:", false},
      {'b', ":#abc#:", true},
      {'c', ":#abc#:", true},
      {'d', ":#abc#:", false},
      // Ranges and single items mixed, the earlier ranges not matching.
      {'y', ":#a-cx-z#:", true},
      {'d', ":#a-cx-z#:", false},
      {'q', ":#a-cx-zq#:", true},
      {0x00E9, ":#\xC3\xA9#:", true},
      {0x00E9, ":#\\u00e9#:", true},
      {'e', ":#\\u00e9#:", false},
      {0x00E9, ":#\\u00e0-\\u00ff#:", true},
      {0x1F600, ":#\\U0001F600#:", true},
      {'A', ":#\\x41#:", true},
      // Whatever byte precedes the final colon closes the list.
      {'b', ":#abX:", true},
      {'X', ":#abX:", false},
  };
  for (auto const& k : cases) {
    EXPECT_EQ(check_character_class(k.c, k.symbol), k.expected)
        << k.symbol << " U+" << std::hex << k.c;
  }
}

TEST(CharClassTest, MalformedSymbolsAreFalse) {
  // Each symbol lacks something: a colon, a known class name (names are case-sensitive, so
  // ':Alpha:' fails), any list content (in ':#a:' the 'a' is taken as the closing mark), or any
  // text at all.
  for (char const* symbol :
       {":alpha", "alpha:", "alpha", ":abc:", ":ab:", ":#a:", "", "::", ":Alpha:"}) {
    EXPECT_FALSE(check_character_class('a', symbol)) << symbol;
  }
}

TEST(CharClassTest, OtherEscapeInListIsTheCharacterItself) {
  // An escaped hyphen is a plain member: "a\-z" holds a, - and z, not a range.
  std::string const symbol = ":#a\\-z#:";
  // The complaint about the escape goes to stderr. Capturing it lets the test check its exact text
  // and keeps it out of the test log.
  testing::internal::CaptureStderr();
  bool const hyphen = check_character_class('-', symbol);
  std::string const reported = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(hyphen);
  // No newline follows the warning text.
  EXPECT_EQ(reported, "Invalid escaped character [0x2d(-)]");

  testing::internal::CaptureStderr();
  EXPECT_TRUE(check_character_class('z', symbol));
  EXPECT_FALSE(check_character_class('m', symbol));
  // Ending the capture is required before another one can begin. The repeated warnings from these
  // two calls are not checked.
  testing::internal::GetCapturedStderr();
}

TEST(CharClassTest, BadListContentThrows) {
  EXPECT_THROW(check_character_class('a', ":#\\u00e#:"), qor::Exception);
  // A backslash that ends the list has no letter: the closing '#' is not taken for one.
  EXPECT_THROW(check_character_class('z', ":#a\\#:"), utf8::not_enough_room);
  // A lone lead byte makes the UTF-8 decoder throw. utf8::exception is the base class of utf8cpp's
  // errors, so any of its kinds passes.
  EXPECT_THROW(check_character_class('a', ":#\xC3#:"), utf8::exception);
}

// One column per predicate, over code points that tell them apart.
TEST(CharPredicateTest, Table) {
  // Each bool is the expected result, for code point c, of the predicate in that column.
  struct Case {
    uint32_t c;
    bool closing, whitespace, inverted, begin, quote, number, space, visual;
  } const cases[] = {
      // c      close  white  inv    begin  quote  num    space  visual
      {' ',     false, true,  false, false, false, false, true,  true},
      {'\t',    false, true,  false, false, false, false, true,  true},
      {'\n',    false, true,  false, false, false, false, true,  false},
      {0x00A0,  false, true,  false, false, false, false, true,  false},
      {0x2007,  false, false, false, false, false, false, true,  false},
      {0x2003,  false, true,  false, false, false, false, true,  false},
      {0x00BB,  true,  false, false, false, true,  false, false, false},
      {0x00AB,  false, false, false, false, false, false, false, false},
      {0x201D,  true,  false, false, false, true,  false, false, false},
      {0x201C,  false, false, false, false, true,  false, false, false},
      {0x2018,  false, false, false, false, true,  false, false, false},
      {0x2019,  false, false, false, false, true,  false, false, false},
      {'"',     false, false, false, false, false, false, false, false},
      {0x00A1,  false, false, true,  true,  false, false, false, false},
      {0x00BF,  false, false, true,  true,  false, false, false, false},
      {'A',     false, false, false, true,  false, false, false, false},
      {0x00C9,  false, false, false, true,  false, false, false, false},
      {'a',     false, false, false, false, false, false, false, false},
      {'#',     false, false, false, true,  false, false, false, false},
      {'-',     false, false, false, true,  false, false, false, false},
      {0x2013,  false, false, false, true,  false, false, false, false},
      {0x2014,  false, false, false, false, false, false, false, false},
      {'1',     false, false, false, false, false, true,  false, false},
      {0x0663,  false, false, false, false, false, true,  false, false},
  };
  using namespace qor::string;
  for (auto const& k : cases) {
    // Nine expectations share each row, so every failure is tagged with the row's code point.
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << k.c);
    EXPECT_EQ(closing_quoteations(k.c), k.closing);
    EXPECT_EQ(is_whitespace(k.c), k.whitespace);
    EXPECT_EQ(inverted_sentence_begin(k.c), k.inverted);
    EXPECT_EQ(sentence_begin(k.c), k.begin);
    EXPECT_EQ(is_quote(k.c), k.quote);
    EXPECT_EQ(is_nummber(k.c), k.number);
    EXPECT_EQ(withespace(k.c), k.space);
    // no_withespace is checked as the exact negation of withespace, so it needs no column of its
    // own.
    EXPECT_EQ(no_withespace(k.c), !k.space);
    EXPECT_EQ(visual_whitespace(k.c), k.visual);
  }
}

}  // namespace
