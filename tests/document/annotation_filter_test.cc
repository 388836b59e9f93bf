/*
 * Checks the two concept filters: RegexFilter takes an expression between slashes or as bare text
 * and must match a whole string, while LiteralFilter compares for equality. Applied to
 * annotations, a RegexFilter tests only concepts, by URI; check ignores the deleted state that the
 * call operator rejects. Both work as std::function<bool(std::string const&)>, and RegexFilter
 * also through BaseFilter.
 */
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/annotation_filter.h"

namespace {

using qor::LiteralFilter;
using qor::RegexFilter;

TEST(RegexFilterTest, WholeTextMustMatch) {
  struct Case {
    std::string filter, expression;
    std::vector<std::string> accepted, rejected;
  } const cases[] = {
      {"/Per.*/", "Per.*", {"Person", "Per"}, {"SuperPerson", "person", ""}},
      {"Per.*", "Per.*", {"Person"}, {"SuperPerson"}},
      // A lone slash is the expression itself; two slashes enclose nothing.
      {"/", "/", {"/"}, {"", "//", "a"}},
      {"//", "", {""}, {"/", "a"}},
      {"/Nn", "/Nn", {"/Nn"}, {"Nn"}},
      // Brackets list characters and ranges.
      {"/[A-C]dj/", "[A-C]dj", {"Adj", "Cdj"}, {"Ddj", "[A-C]dj", "-dj"}},
  };
  // text() returns the expression with the enclosing slashes removed, while an unclosed leading
  // slash stays part of it, as in /Nn.
  for (auto const& c : cases) {
    RegexFilter const filter(c.filter);
    EXPECT_EQ(filter.text(), c.expression) << c.filter;
    for (auto const& text : c.accepted) EXPECT_TRUE(filter(text)) << c.filter << " " << text;
    for (auto const& text : c.rejected) EXPECT_FALSE(filter(text)) << c.filter << " " << text;
  }
}

TEST(RegexFilterTest, AnnotationsPassOnlyAsConceptsByTheirUri) {
  RegexFilter const filter("/Per.*/");
  qor::Concept person("Person", 0, 4), super("SuperPerson", 0, 4);
  qor::Token token("Person", 0, 6);
  qor::EndAnnotation end(4);
  EXPECT_TRUE(filter.check(&person));
  EXPECT_TRUE(filter(&person));
  EXPECT_FALSE(filter.check(&super));
  EXPECT_FALSE(filter(&super));
  qor::Annotation const* const others[] = {&token, &end};
  for (qor::Annotation const* other : others) {
    EXPECT_FALSE(filter.check(other));
    EXPECT_FALSE(filter(other));
  }
  // check still passes the deleted concept, but the call operator now rejects it.
  person.state.set(qor::Concept::deleted);
  EXPECT_TRUE(filter.check(&person));
  EXPECT_FALSE(filter(&person));
}

TEST(RegexFilterTest, InvalidExpressionFailsConstruction) {
  EXPECT_THROW(RegexFilter("/Per(/"), std::runtime_error);
  try {
    // A reversed bracket range throws with its own message; a stray closing bracket throws even
    // without slashes.
    RegexFilter("/[z-a]/");
    FAIL();
  } catch (std::runtime_error const& e) {
    EXPECT_STREQ(e.what(), "begin range is bigger then the end range.");
  }
  EXPECT_THROW(RegexFilter("a]b"), std::runtime_error);
}

TEST(RegexFilterTest, WorksAsAStringFunctionAndThroughTheInterface) {
  std::function<bool(std::string const&)> test = RegexFilter("/Nn-.*/");
  std::function<bool(std::string const&)> const copy = test;
  // Clearing the original leaves the copy working, since copying a std::function copies the filter
  // inside it.
  test = nullptr;
  EXPECT_TRUE(copy("Nn-Sg"));
  EXPECT_FALSE(copy("Nn"));

  std::shared_ptr<qor::BaseFilter> const shared = std::make_shared<RegexFilter>("/City/");
  EXPECT_TRUE((*shared)(std::string("City")));
  EXPECT_EQ(shared->text(), "City");
}

TEST(LiteralFilterTest, MatchesExactly) {
  LiteralFilter const filter("DetNn");
  EXPECT_TRUE(filter("DetNn"));
  for (char const* text : {"detnn", "DetNnX", "DetN", " DetNn", ""}) {
    EXPECT_FALSE(filter(text)) << text;
  }
  // An empty literal matches only the empty string.
  std::function<bool(std::string const&)> const test = LiteralFilter("");
  EXPECT_TRUE(test(""));
  EXPECT_FALSE(test(" "));
}

}  // namespace
