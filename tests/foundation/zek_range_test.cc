/*
 * Tests qor::zek::convert_range. It rewrites each bracket class of a pattern into a non-capturing
 * alternation of single code points, expands ranges one code point at a time, and leaves text
 * outside brackets as written. Reversed ranges, an unescaped ']' and expansions past a
 * 65536-character budget shared by all ranges of the pattern throw runtime_error, while broken
 * UTF-8 raises a utf8cpp exception. The last two tests compile the output with qor::Regex and,
 * through zek_regex, with std::regex.
 */
#include "foundation/zek_range.h"

#include <regex>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

#include "foundation/regex.h"

namespace {

TEST(ConvertRangeTest, Conversions) {
  // A backslash and the character after it form one member, as [\]x] shows. A class left open at
  // the end is still closed, so [ab gives (?:a|b).
  struct Case { char const* in; char const* out; } const cases[] = {
      {"abc", "abc"},
      {"a[bc]d", "a(?:b|c)d"},
      {"[a-d]", "(?:a|b|c|d)"},
      {"[a-a]", "(?:a)"},
      {"a\\]b", "a\\]b"},
      {"x\\", "x\\"},
      {"[.x]", "(?:\\.|x)"},
      {"[\\]x]", "(?:\\]|x)"},
      {"[&-+]", "(?:&|'|\\(|\\)|\\*|\\+)"},
      {"[(-+]", "(?:\\(|-|+)"},
      {"[]", "(?:)"},
      {"[ab", "(?:a|b)"},
      {"[-a]", "(?:-|a)"},
      {"[ab-", "(?:a|b|-)"},
      {"[a\\", "(?:a|\\)"},
      {"[^a]", "(?:^|a)"},
      {"[a-c-e]", "(?:a|b|c|-|e)"},
      {"[\\d-x]", "(?:\\d|-|x)"},
      {"[[]", "(?:\\[)"},
      {"x[ab]+[c]", "x(?:a|b)+(?:c)"},
      // A hyphen before "]" is literal.
      {"[a-]", "(?:a|-)"},
      {"[+-]x", "(?:+|-)x"},
      // Every member of a range matches itself only.
      {"[+-/]", "(?:\\+|,|-|\\.|/)"},
      {"[{-~]", "(?:\\{|\\||\\}|~)"},
      {"[Z-\\]", "(?:Z|\\[|\\\\)"},
      // Ranges and items are code points, not bytes.
      {"[\xc3\xa9x]", "(?:\xc3\xa9|x)"},
      {"[\xc3\xa0-\xc3\xa2]", "(?:\xc3\xa0|\xc3\xa1|\xc3\xa2)"},
      {"[\\\xc3\xa9]", "(?:\\\xc3\xa9)"},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(qor::zek::convert_range(c.in), c.out) << c.in;
  }
  // A range from ASCII into two-byte characters.
  std::string const wide = qor::zek::convert_range("[y-\xc2\x80]");
  // The expansion starts with y, z and an escaped {, and ends at U+0080 written as two bytes.
  EXPECT_EQ(wide.substr(0, 9), "(?:y|z|\\{");
  EXPECT_EQ(wide.substr(wide.size() - 4), "|\xc2\x80)");
}

TEST(ConvertRangeTest, Errors) {
  // A reversed range, a ']' outside a class or after a closed one, and an expansion past the
  // budget throw runtime_error with these messages. The budget message names the offending range
  // in U+ form.
  struct Case { char const* in; char const* message; } const cases[] = {
      {"[d-a]", "begin range is bigger then the end range."},
      {"[\xc3\xa9-a]", "begin range is bigger then the end range."},
      {"a]b", "invalid expression ] need to be escaped."},
      {"[a]]", "invalid expression ] need to be escaped."},
      // Every code point: a 5.5 MB pattern if it were expanded.
      {"[\x01-\xf4\x8f\xbf\xbf]",
       "range U+0001-U+10FFFF expands the pattern past 65536 characters."},
      // The ranges of a pattern share the budget: the one that passes it is named.
      {"[\x01-\xef\xbf\xbf][b-c]",
       "range U+0062-U+0063 expands the pattern past 65536 characters."},
  };
  for (auto const& c : cases) {
    try {
      qor::zek::convert_range(c.in);
      ADD_FAILURE() << c.in << " converted";
    } catch (std::runtime_error const& error) {
      EXPECT_STREQ(error.what(), c.message) << c.in;
    }
  }
  // Exactly the budget converts.
  std::string const at_budget = qor::zek::convert_range("[\x01-\xef\xbf\xbf][a-a]");
  // U+0001 through U+FFFF is 65535 members. Counting one per member, a second class of one member
  // reaches exactly 65536 and converts, while the two members of [b-c] pass the budget.
  EXPECT_EQ(at_budget.substr(at_budget.size() - 5), "(?:a)");
  // A two-byte sequence cut short inside a class, or an invalid byte as a range end, raises a
  // utf8cpp exception.
  EXPECT_THROW(qor::zek::convert_range("[\xc3]"), utf8::exception);
  EXPECT_THROW(qor::zek::convert_range("[a-\xff]"), utf8::exception);
}

// What the callers do with the result: compile it with qor::Regex.
TEST(ConvertRangeTest, ConvertedRangesMatchTheirMembersOnly) {
  // Members such as '.', '|' and '\' match only themselves, and the empty text matches no class.
  struct Case { char const* pattern; char const* text; bool matches; } const cases[] = {
      {"[+-/]", ".", true},     {"[+-/]", "a", false},  {"[{-~]", "|", true},
      {"[{-~]", "", false},     {"[Z-\\]", "\\", true}, {"[a-]", "-", true},
      {"[a-]", "b", false},     {"[\xc3\xa0-\xc3\xa2]", "\xc3\xa1", true},
      {"[\xc3\xa0-\xc3\xa2]", "\xc3\xa3", false},       {"[ab]+c", "abbac", true},
  };
  for (auto const& c : cases) {
    qor::Regex const regex(qor::zek::convert_range(c.pattern), false);
    EXPECT_EQ(regex.regex_match(std::string(c.text)), c.matches) << c.pattern << " on " << c.text;
  }
}

TEST(ZekStdRegexTest, CompilesTheConvertedPattern) {
  // zek_regex converts and then compiles with std::regex. A conversion error surfaces as
  // runtime_error, and a pattern that converts but does not compile surfaces as std::regex_error.
  // zek_regex_case_insenitive matches XBD against the lowercase class.
  EXPECT_TRUE(std::regex_match("xbd", qor::zek::zek_regex("x[a-c]d")));
  EXPECT_FALSE(std::regex_match("XBD", qor::zek::zek_regex("x[a-c]d")));
  EXPECT_TRUE(std::regex_match("XBD", qor::zek::zek_regex_case_insenitive("x[a-c]d")));
  EXPECT_THROW(qor::zek::zek_regex("[d-a]"), std::runtime_error);
  EXPECT_THROW(qor::zek::zek_regex("a("), std::regex_error);
}

}  // namespace
