/*
 * Tests the attribute list: pairs of text keys and any-typed values, kept sorted by key, with the
 * values of one key in insertion order and no pair repeated. Duplicates are judged by the value's
 * text from to_string, so format values and failed resolutions can clash with plain strings. Pairs
 * can be removed by key, by exact value, or by a pattern between slashes, and an invalid pattern
 * throws and leaves the list as it was. The helper text prints a list through its stream operator
 * as key=value; for each pair in order.
 */
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "document/attributes.h"

namespace {

using qor::Attributes;
using qor::AttributeFormatValue;

std::string text(Attributes const& list) {
  std::ostringstream out;
  out << list;
  return out.str();
}

// Keys sort while values keep their order: b=1 stays before b=3 even though a was added between
// them.
TEST(AttributesTest, AddKeepsKeysSortedAndValuesInOrderWithoutDuplicates) {
  Attributes list;
  EXPECT_TRUE(list.add("b", "1"));
  EXPECT_TRUE(list.add("a", "2"));
  EXPECT_TRUE(list.add("b", "3"));
  // add returns false for a pair already present and leaves the list unchanged.
  EXPECT_FALSE(list.add("b", "1"));
  EXPECT_EQ(text(list), "a=2;b=1;b=3;");
  EXPECT_FALSE(list.add("a", "2"));
  EXPECT_EQ(list.size(), 3u);
  // The same text under another key is another pair.
  EXPECT_TRUE(list.add("c", "1"));
  EXPECT_EQ(text(list), "a=2;b=1;b=3;c=1;");
}

TEST(AttributesTest, LookupsOfPresentAndAbsentKeys) {
  Attributes list;
  list.add("m", "first");
  list.add("m", "second");
  list.add("z", "last");
  list.add("a", "");
  EXPECT_TRUE(list.has_attribute("m"));
  EXPECT_TRUE(list.has_attribute("a"));
  EXPECT_FALSE(list.has_attribute("n"));
  // The empty key is absent, even though a key may hold an empty value.
  EXPECT_FALSE(list.has_attribute(""));
  // get_attribute returns the first value of a key, and the empty text when the key is absent.
  EXPECT_EQ(list.get_attribute("m"), "first");
  EXPECT_EQ(list.get_attribute("z"), "last");
  EXPECT_EQ(list.get_attribute("zz"), "");
  EXPECT_TRUE(qor::has(list, "z"));
  EXPECT_FALSE(qor::has(list, "y"));
  EXPECT_EQ(qor::get_value(list, "m"), "first");
  EXPECT_EQ(qor::get_value(list, "y"), "");
  // values gives the half-open range of a key's pairs, which is empty when the key is absent.
  auto const values = list.values("m");
  ASSERT_EQ(values.second - values.first, 2);
  EXPECT_EQ(qor::to_string(values.first[1].second), "second");
  auto const none = list.values("b");
  EXPECT_EQ(none.first, none.second);
}

TEST(AttributesTest, ValueTextsOfEachValueType) {
  EXPECT_EQ(qor::to_string(boost::any(std::string("plain"))), "plain");
  // A format value reads as its resolved text, or as its format text when the resolved text is
  // empty.
  EXPECT_EQ(qor::to_string(boost::any(AttributeFormatValue{"{a}", ""})), "{a}");
  EXPECT_EQ(qor::to_string(boost::any(AttributeFormatValue{"{a}", "Anna"})), "Anna");
  EXPECT_EQ(qor::raw_string(boost::any(AttributeFormatValue{"{a}", "Anna"})), "Anna");
  // Other types read as the one empty marker text.
  EXPECT_EQ(&qor::to_string(boost::any(qor::AttributeFormatInvalidValue{})), &qor::invalid_cast);
  EXPECT_EQ(&qor::to_string(boost::any()), &qor::invalid_cast);
  EXPECT_EQ(&qor::raw_string(boost::any(42)), &qor::invalid_cast);
  EXPECT_EQ(qor::invalid_cast, "");
}

TEST(AttributesTest, DuplicatesAreFoundThroughTheValueText) {
  Attributes list;
  // With an empty resolved text the value reads as {a}, so a plain {a} is a duplicate.
  EXPECT_TRUE(list.add({"k", boost::any(AttributeFormatValue{"{a}", ""})}));
  EXPECT_FALSE(list.add("k", "{a}"));
  // A failed resolution reads as the empty text, so it clashes with "".
  EXPECT_TRUE(list.add({"k", boost::any(qor::AttributeFormatInvalidValue{})}));
  EXPECT_FALSE(list.add("k", ""));
  EXPECT_EQ(list.size(), 2u);
}

TEST(AttributesTest, AddListCountsWhatWasAdded) {
  Attributes list;
  list.add("a", "1");
  Attributes more;
  more.add("a", "1");
  more.add("a", "2");
  more.add("b", "1");
  // a=1 is already present, so only a=2 and b=1 count. Adding the list to itself then adds
  // nothing.
  EXPECT_EQ(list.add(more), 2u);
  EXPECT_EQ(text(list), "a=1;a=2;b=1;");
  EXPECT_EQ(list.add(list), 0u);
  EXPECT_EQ(text(list), "a=1;a=2;b=1;");
}

TEST(AttributesTest, RemovalKeepsTheOrderOfTheRest) {
  Attributes list;
  for (auto const* pair : {"a1", "b1", "b2", "c1", "c2"}) list.add(std::string(1, pair[0]), pair);
  // remove_attributes and remove_key each drop every pair of the key, and an absent key changes
  // nothing.
  list.remove_attributes("b");
  EXPECT_EQ(text(list), "a=a1;c=c1;c=c2;");
  list.remove_key("c");
  EXPECT_EQ(text(list), "a=a1;");
  list.remove_attributes("absent");
  EXPECT_EQ(text(list), "a=a1;");

  list.add("b", "x");
  list.add("c", "y");
  // erase returns the iterator to the pair after the erased one.
  auto next = list.erase(list.begin() + 1);
  EXPECT_EQ(next->first, "c");
  EXPECT_EQ(text(list), "a=a1;c=y;");
}

// Without slashes at both ends the value is compared exactly, and only under the given key, so
// o=abc always stays. A pattern must match the whole value: ^ab.* and ab.* both take abc and ab
// but not xab. An empty text, or the empty pattern //, takes only the empty value.
TEST(AttributesTest, RemoveByValueOrPattern) {
  struct Case {
    std::string value, left;
  } const cases[] = {
      {"abc", "k=ab;k=xab;k=;k=/;k=bx;k=ax;o=abc;"},
      {"/^ab.*/", "k=xab;k=;k=/;k=bx;k=ax;o=abc;"},
      {"/ab.*/", "k=xab;k=;k=/;k=bx;k=ax;o=abc;"},
      // Slashes at both ends are needed: a lone slash is a literal.
      {"/", "k=abc;k=ab;k=xab;k=;k=bx;k=ax;o=abc;"},
      {"/ab", "k=abc;k=ab;k=xab;k=;k=/;k=bx;k=ax;o=abc;"},
      {"//", "k=abc;k=ab;k=xab;k=/;k=bx;k=ax;o=abc;"},
      {"", "k=abc;k=ab;k=xab;k=/;k=bx;k=ax;o=abc;"},
      // Brackets are the rule language's lists of characters and ranges.
      {"/[a-b]x/", "k=abc;k=ab;k=xab;k=;k=/;o=abc;"},
      {"/.*/", "o=abc;"},
  };
  for (auto const& c : cases) {
    Attributes list;
    // Seven values under k, then one under o, reset for each case.
    for (char const* value : {"abc", "ab", "xab", "", "/", "bx", "ax"}) list.add("k", value);
    list.add("o", "abc");
    list.remove_attribute("k", c.value);
    EXPECT_EQ(text(list), c.left) << c.value;
  }
}

TEST(AttributesTest, RemoveByInvalidPatternThrowsAndKeepsTheList) {
  Attributes list;
  list.add("k", "a");
  // A bad pattern throws std::runtime_error, and a reversed range throws with the message checked
  // below.
  EXPECT_THROW(list.remove_attribute("k", "/a(/"), std::runtime_error);
  try {
    list.remove_attribute("k", "/[c-a]/");
    FAIL();
  } catch (std::runtime_error const& e) {
    EXPECT_STREQ(e.what(), "begin range is bigger then the end range.");
  }
  // Neither failed removal touched the list.
  EXPECT_EQ(text(list), "k=a;");
}

}  // namespace
