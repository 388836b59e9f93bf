// The entry functions that lexicon building, the result store and the stem
// analytics share: the wildcard test and the raw-entry stripper.

#include <string>

#include <gtest/gtest.h>

#include "compiler/frontend/raw_lexicon_entry.h"
#include "compiler/passes/wildcards.h"

namespace {

using qor::compiler::has_wildcards;
using qor::compiler::strip_raw_lexicon_entry;

TEST(LexiconEntryFunctionsTest, WildcardsInBothForms) {
  struct Case {
    std::string text;
    bool wildcards;
  };
  Case const cases[] = {
      {"ab)]}^$ 9", false}, {"\xC3\xA9", false}, {"", false}, {"a.b", true},   {"a|b", true},
      {"(", true},          {"*", true},         {"+", true}, {"?", true},     {"[", true},
      {"\\", true},         {"{", true},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(has_wildcards(c.text.c_str()), c.wildcards) << c.text;
    EXPECT_EQ(has_wildcards(c.text.data(), c.text.size()), c.wildcards) << c.text;
  }
  // The counted form reads its bytes only, and past a zero byte.
  std::string const text("ab.", 3);
  EXPECT_FALSE(has_wildcards(text.data(), 2));
  std::string const zero("a\0.", 3);
  EXPECT_TRUE(has_wildcards(zero.data(), zero.size()));
  EXPECT_FALSE(has_wildcards(zero.c_str()));
}

TEST(LexiconEntryFunctionsTest, StrippingRawEntries) {
  struct Case {
    std::string text;
    std::string stripped;
  };
  Case const cases[] = {
      {R"("""x""")", "x"},
      {R"("""Foo - Bar""")", "Foo - Bar"},
      {R"("""""")", ""},
      {R"("""")", "\""},
      {R"(""""")", "\"\""},
      {R"(""")", ""},
      {"x", "x"},
      {R"(""x"")", R"(""x"")"},
      {R"("""x)", R"("""x)"},
  };
  for (Case const& c : cases) {
    std::string text = c.text;
    strip_raw_lexicon_entry(text);
    EXPECT_EQ(text, c.stripped) << c.text;
  }
}

}  // namespace
