/*
 * Checks the attribute list text format: writing a list with its stream operator as key=value
 * items joined by ';', reading text back with string2attributes from a string or from a pointer
 * and length, and looking a key up with get_attribute. Each test builds its own inputs and shares
 * no state.
 */
#include "foundation/attribute_string.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

using qor::AttributeList;
using qor::get_attribute;
using qor::string2attributes;

// Renders a list through its stream operator, so that tests can compare the text form as a plain
// string.
std::string written(AttributeList const& list) {
  std::ostringstream out;
  out << list;
  return out.str();
}

TEST(AttributeStringTest, WriteAndReadBack) {
  AttributeList const list = {{"a", "1"}, {"b", "2"}};
  EXPECT_EQ(written(list), "a=1;b=2");
  // Reading the written text back must give a list equal to the original.
  EXPECT_EQ(string2attributes("a=1;b=2"), list);
  EXPECT_EQ(written({}), "");
  std::ostringstream pair;
  // The value's own '=' is written as it is. The 'a==1' case below shows that reading splits at
  // the first '=' only, so this pair would read back unchanged.
  pair << std::make_pair(std::string("k"), std::string("v=w"));
  EXPECT_EQ(pair.str(), "k=v=w");
}

TEST(AttributeStringTest, ReadingTable) {
  struct Case {
    std::string text;
    AttributeList pairs;
  } const cases[] = {
      {"", {}},
      {";", {}},
      {"a=1;junk;b=2", {{"a", "1"}, {"b", "2"}}},
      {"a==1", {{"a", "=1"}}},
      {"=1", {{"", "1"}}},
      {"a=", {{"a", ""}}},
      {"a=1; b=2", {{"a", "1"}, {" b", "2"}}},
      {"a=1;;a=2;", {{"a", "1"}, {"a", "2"}}},
      {"A=x", {{"A", "x"}}},
  };
  // Taken together, the rows expect these rules. Items without '=' and empty items are dropped.
  // Only the first '=' splits, so either side may be empty. Spaces stay part of a key. Duplicate
  // keys are kept in order. Case is kept.
  for (auto const& c : cases) EXPECT_EQ(string2attributes(c.text), c.pairs) << c.text;
}

TEST(AttributeStringTest, ReadingBytes) {
  char const bytes[] = {'a', '=', '\0', 'x', ';', 'b', '=', '2', ';', 'c', '=', '3'};
  // Only the first 8 bytes are read, so 'c=3' is never seen. The NUL stays inside the value, so
  // the length overload does not stop at it.
  EXPECT_EQ(string2attributes(bytes, 8), (AttributeList{{"a", std::string("\0x", 2)}, {"b", "2"}}));
  // A null pointer with zero length reads as an empty list.
  EXPECT_EQ(string2attributes(nullptr, 0), AttributeList{});
}

TEST(AttributeStringTest, GetAttributeFindsTheFirstExactKey) {
  AttributeList const list = {{"a", "1"}, {"a", "2"}, {"B", "3"}};
  EXPECT_EQ(get_attribute(list, "a"), "1");
  // Comparing addresses shows that a reference into the list is returned, and it is the first of
  // the two 'a' entries.
  EXPECT_EQ(&get_attribute(list, "a"), &list[0].second);
  EXPECT_EQ(get_attribute(list, "b"), "");
  // Lookup is case-sensitive, so 'b' misses 'B'. A miss returns a reference to one shared empty
  // string, the same object whatever list was searched, even a temporary.
  EXPECT_EQ(&get_attribute(list, "b"), &get_attribute({}, "missing"));
}

}  // namespace
