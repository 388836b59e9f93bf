/*
 * Tests parse_components, which splits a pipeline description at commas into components holding
 * original text and options text, the tables between component types, names and file extensions,
 * and analyze, which fills a component's type, name, version, base name, folder, language and
 * candidate extensions from its text. The parse() helper reduces each component to an (original,
 * options) pair for comparison. analyze works on a component built directly, without parsing.
 */
#include "domain/pipeline_component.h"

#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using qor::pipeline::Component;
using ::testing::ElementsAreArray;

using Parsed = std::pair<std::string, std::string>;  // original, options

// Only the original text and options are compared; other Component fields are ignored here.
std::vector<Parsed> parse(std::string const& description) {
  std::vector<Parsed> parsed;
  for (Component const& c : qor::pipeline::parse_components(description)) {
    parsed.emplace_back(c.original, c.options);
  }
  return parsed;
}

TEST(ParseComponentsTest, SplitsTextAndOptions) {
  // The cases fix the split rules: a trailing comma adds no entry but a leading or doubled one
  // adds an empty entry; an entry without options, with an unclosed "(" or with "()" gets "{}";
  // text after a stray ")" ends parsing, so "a)b,c" gives only "a". Spaces outside parentheses
  // stay in the text: " a (o) , b " gives " a  " with options "o".
  struct Case {
    char const* description;
    std::vector<Parsed> expected;
  } const cases[] = {
      {"", {}},
      {"a,", {{"a", "{}"}}},
      {",a", {{"", "{}"}, {"a", "{}"}}},
      {"a,,b", {{"a", "{}"}, {"", "{}"}, {"b", "{}"}}},
      {R"(a({"x": 1, "y": 2}),b)", {{"a", R"({"x": 1, "y": 2})"}, {"b", "{}"}}},
      {"a(", {{"a", "{}"}}},
      {"a()", {{"a", "{}"}}},
      {"a)b,c", {{"a", "{}"}}},
      // Nested parentheses and commas inside them are options text.
      {"a(f(x, y)),b", {{"a", "f(x, y)"}, {"b", "{}"}}},
      // A second group replaces the options; the text keeps the first one.
      {"a(x)b(y)", {{"a(x)b", "y"}}},
      {" a (o) , b ", {{" a  ", "o"}, {" b ", "{}"}}},
  };
  for (Case const& c : cases) {
    // The description is printed so a failing case can be told apart.
    EXPECT_THAT(parse(c.description), ElementsAreArray(c.expected)) << c.description;
  }
}

TEST(ComponentTypesTest, NamesAndExtensions) {
  // Type 0 has the empty name and 2 is "language".
  EXPECT_EQ(qor::pipeline::from_component_type_to_string(0), "");
  EXPECT_EQ(qor::pipeline::from_component_type_to_string(2), "language");
  EXPECT_EQ(qor::pipeline::from_extension_to_component(""), 0);
  // Extensions match with their dot and exact case: ".dom" is 1, ".app" is 3, "" is 0, and ".DOM"
  // or "dom" give -1.
  EXPECT_EQ(qor::pipeline::from_extension_to_component(".dom"), 1);
  EXPECT_EQ(qor::pipeline::from_extension_to_component(".app"), 3);
  EXPECT_EQ(qor::pipeline::from_extension_to_component(".DOM"), -1);
  EXPECT_EQ(qor::pipeline::from_extension_to_component("dom"), -1);
}

TEST(AnalyzeComponentTest, ReadsTypeNameVersionFolderAndLanguage) {
  using qor::pipeline::kAppComponent;
  using qor::pipeline::kDomainComponent;
  using qor::pipeline::kLanguageComponent;
  using qor::pipeline::kUnknownComponent;
  // A name without a known extension is searched first as ".language", then as ".dom".
  std::vector<std::string> const unknown = {".language", ".dom"};
  struct Case {
    char const* text;
    std::int32_t type;
    char const* name;
    char const* version;
    char const* base_name;
    char const* folder;
    char const* language;
    std::vector<std::string> extensions;
  } const cases[] = {
      {"english-entity@1.2.0.dom", kDomainComponent, "english-entity", "1.2.0", "english-entity",
       "", "english", {".dom"}},
      {"english", kLanguageComponent, "english", "", "english", "", "", {".language"}},
      {"english.dom", kLanguageComponent, "english", "", "english", "", "", {".language"}},
      {"english.app", kLanguageComponent, "english", "", "", "", "", {".language"}},
      {"english.language", kLanguageComponent, "english", "", "english", "", "", {".language"}},
      {"entity", kUnknownComponent, "entity", "", "entity", "", "", unknown},
      {"sub/english-entity", kUnknownComponent, "sub/english-entity", "", "english-entity", "sub",
       "english", unknown},
      {"a/b/english-entity", kUnknownComponent, "a/b/english-entity", "", "english-entity", "a/b",
       "", unknown},
      {"x@1.0@2.0", kUnknownComponent, "x", "1.0", "x", "", "", unknown},
      {"x@", kUnknownComponent, "x", "", "x", "", "", unknown},
      // Empty "@" pieces count: the version is the empty second piece.
      {"x@@1.0", kUnknownComponent, "x", "", "x", "", "", unknown},
      {"@1.0", kUnknownComponent, "", "1.0", "", "", "", unknown},
      {"english-entity.app", kAppComponent, "english-entity", "", "", "", "english", {".app"}},
      {"x@2.app", kAppComponent, "x", "2", "", "", "", {".app"}},
      {"-english", kUnknownComponent, "-english", "", "-english", "", "", unknown},
      {"c++-entity@latest", kUnknownComponent, "c++-entity", "latest", "c++-entity", "", "",
       unknown},
  };
  for (Case const& c : cases) {
    // Each component starts with options "{}"; analyze fills the fields in place and leaves
    // filename empty in every case here.
    Component component(c.text, "{}");
    qor::pipeline::analyze(component);
    EXPECT_EQ(component.type, c.type) << c.text;
    EXPECT_EQ(component.name, c.name) << c.text;
    EXPECT_EQ(component.version, c.version) << c.text;
    EXPECT_EQ(component.base_name, c.base_name) << c.text;
    EXPECT_EQ(component.folder, c.folder) << c.text;
    EXPECT_EQ(component.language, c.language) << c.text;
    EXPECT_EQ(component.extensions, c.extensions) << c.text;
    EXPECT_EQ(component.filename, "") << c.text;
  }
}

}  // namespace
