#include "foundation/fstring_check.h"

#include <gtest/gtest.h>

namespace {

using qor::compiler::check_fstring_pattern;
using qor::compiler::check_fstring_variable;

TEST(FstringCheckTest, Sections) {
  struct Case {
    char const* text;
    int result;
  } const cases[] = {
      {"{capture.text}", 1},
      {"{rule.x[0].y}", 1},
      {"{this.f(x)}", 1},
      {"{capture.text.lower()}", 1},
      {"{capture.}", 1},
      {"{capture.a} and {rule.b}", 2},
      {"text", 0},
      {"{{capture.text}}", 0},  // escaped braces
      {"", 0},
      {"{capture}", -2},  // a head needs a separator
      {"{capture.x.}", -2},
      {"{normalize(x)}", -2},  // after the head's "(" the text x) is read as a name
      {"{self.x}", -2},
      {"{capture.a-b}", -2},
      {"{capture.x(}", -2},
      {"{capture.x]y}", -2},
      {"{this.__class__}", -1},
      {"{capture.input}", -1},  // forbidden words count inside names
      {"{capture.closest}", -1},
      {"{capture.a} {rule}", -2},
  };
  for (Case const& c : cases) EXPECT_EQ(check_fstring_pattern(c.text), c.result) << c.text;
}

TEST(FstringCheckTest, VariableReferences) {
  EXPECT_TRUE(check_fstring_variable("{sentence.a(0)[1].text}"));
  EXPECT_TRUE(check_fstring_variable("{this.a(b))}"));
  EXPECT_FALSE(check_fstring_variable("{this.a(b)x}"));
  EXPECT_FALSE(check_fstring_variable("{a.b}"));  // no variable head
  EXPECT_FALSE(check_fstring_variable("{x}"));
  EXPECT_FALSE(check_fstring_variable("capture.x"));
}

}  // namespace
