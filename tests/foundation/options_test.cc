/*
 * Exercises qor::Options, a store of string options kept as nlohmann JSON, and the helpers around
 * it: turning text into options, visiting string members, streaming, and splitting a comma-list
 * option into a set. Each test fixes one observable rule through the public calls only. The rules
 * cover which strings count as true, that string queries funnel through one virtual get, that
 * members come out in key order, and which nlohmann exceptions escape. They also cover how invalid
 * or too deeply nested text is handled. Every test builds its own Options, so no state is shared
 * between tests.
 */
#include "foundation/options.h"

#include <iomanip>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/exception.h"
#include "foundation/logging.h"
#include "support/log_capture.h"

namespace {

using ::testing::ElementsAre;

TEST(OptionsTest, GetBoolFollowsTheTruthTable) {
  qor::Options options;
  struct Case { char const* value; bool expected; } const cases[] = {
      {"1", true},      {"on", true},  {"yes", true}, {"True", true},   {"true", true},
      {"TRUE", false},  {"no", false}, {"0", false},  {"false", false}, {"y", false},
      {" true", false},
  };
  for (auto const& c : cases) {
    options.add("flag", c.value);
    // The default passed is the opposite of the expected value, so a result that merely echoes the
    // default fails; the check is case-sensitive ("True" counts, "TRUE" does not), and a leading
    // blank makes the value false.
    EXPECT_EQ(options.get_bool("flag", !c.expected), c.expected) << c.value;
  }
  // An empty value acts like a missing key: get_bool returns whatever default it is given.
  options.add("flag", "");
  EXPECT_TRUE(options.get_bool("flag", true));
  EXPECT_FALSE(options.get_bool("flag", false));
  EXPECT_TRUE(options.get_bool("missing", true));
  EXPECT_FALSE(options.get_bool("missing", false));
}

// A derived view that answers the two-argument get: every other string query
// must go through it.
class Prefixed : public qor::Options {
 public:
  using qor::Options::get;
  // Only the two-argument string get is overridden; the using-declaration keeps the base's other
  // get overloads visible, since this override would otherwise hide them.
  std::string get(char const* key, std::string) const override { return std::string("v-") + key; }
};

TEST(OptionsTest, StringQueriesGoThroughTheVirtualGet) {
  Prefixed options;
  EXPECT_EQ(options.get("k"), "v-k");
  EXPECT_EQ(options["k"], "v-k");
  EXPECT_EQ(options[std::string("k")], "v-k");
  EXPECT_EQ(options.at("k"), "v-k");
  // get_bool sees "v-k", which is not a true word, and so yields false despite the true default,
  // which shows it also reads through the override.
  EXPECT_FALSE(options.get_bool("k", true));
}

TEST(OptionsTest, AddKeepsMembersInKeyOrderAndOverwrites) {
  qor::Options options;
  // A default-constructed Options holds JSON null, not an empty object; the first add turns it
  // into an object.
  EXPECT_EQ(options.str(), "null");
  options.add("b", "2");
  options.add(std::string("a"), std::string("1"));
  // Keys come out sorted, whatever the insertion order, and the char const* and std::string
  // overloads of add write to the same store.
  EXPECT_EQ(options.str(), R"({"a":"1","b":"2"})");
  options.add("a", std::string("3"));
  EXPECT_EQ(options.get("a"), "3");
  // Dots and slashes in a key are kept literally rather than read as a path, and str() writes the
  // value's raw bytes without escaping them.
  options.add("x.y/z", "\xc3\xa9");
  EXPECT_EQ(options.str(), "{\"a\":\"3\",\"b\":\"2\",\"x.y/z\":\"\xc3\xa9\"}");
  EXPECT_EQ(options.get("missing", "dflt"), "dflt");
  // at returns an empty string for a missing key instead of throwing.
  EXPECT_EQ(options.at("missing"), "");
}

TEST(OptionsTest, MembersOfOtherTypes) {
  qor::Options options(R"({"n": 5, "s": "x"})");
  EXPECT_TRUE(options.has("n"));
  ASSERT_NE(options.get_json("n"), nullptr);
  EXPECT_EQ(*options.get_json("n"), 5);
  EXPECT_EQ(options.get_json("missing"), nullptr);
  // get does not convert a non-string member; nlohmann's type_error 302 propagates, so callers
  // must know a member's type or catch it.
  try {
    options.get("n");
    FAIL() << "a number is not a string option";
  } catch (nlohmann::json::type_error const& error) {
    EXPECT_EQ(error.id, 302);
    EXPECT_THAT(error.what(), ::testing::HasSubstr("type must be string, but is number"));
  }
  // add replaces a member of any type with a string, after which get works again.
  options.add("n", "6");
  EXPECT_EQ(options.get("n"), "6");
}

TEST(OptionsTest, AddingToAnArrayThrows) {
  // With an array root, has and the defaulted get find no keys rather than indexing the array,
  // while add throws type_error 311.
  qor::Options options("[1, 2]");
  EXPECT_FALSE(options.has("0"));
  EXPECT_EQ(options.get("0", "d"), "d");
  try {
    options.add("a", "1");
    FAIL() << "an array has no keys";
  } catch (nlohmann::json::type_error const& error) {
    EXPECT_EQ(error.id, 311);
  }
}

TEST(OptionsTest, TextConstructorReadsTheFirstValue) {
  // Parsing stops after the first complete JSON value and drops any trailing text, even a second
  // object.
  EXPECT_EQ(qor::Options("{} x").str(), "{}");
  EXPECT_EQ(qor::Options(R"({"a":"1"} {"b":"2"})").str(), R"({"a":"1"})");
  // Empty text, a null pointer and a comment all throw parse_error out of the constructor, whereas
  // convert_string_to_api_options turns the first two into null options.
  EXPECT_THROW(qor::Options(""), nlohmann::json::parse_error);
  EXPECT_THROW(qor::Options(nullptr), nlohmann::json::parse_error);
  EXPECT_THROW(qor::Options("/* c */ {}"), nlohmann::json::parse_error);
}

TEST(OptionsTest, CloneIsIndependent) {
  qor::Options options(R"({"a":"1"})");
  std::unique_ptr<qor::Options> copy(options.clone());
  // clone gives an independent copy owned by the caller: later edits on either side do not show in
  // the other.
  copy->add("a", "2");
  options.add("b", "3");
  EXPECT_EQ(options.str(), R"({"a":"1","b":"3"})");
  EXPECT_EQ(copy->str(), R"({"a":"2"})");
}

TEST(ConvertStringToApiOptionsTest, ValidAndEmptyText) {
  // LogCapture collects log output for this scope; the check below requires that none of the four
  // conversions logged anything.
  zentak_test::LogCapture const log;
  auto const object = qor::convert_string_to_api_options(std::string(R"( {"k":"v"} )"));
  // Empty and null text give null options silently, unlike the text constructor, which throws for
  // both.
  auto const empty = qor::convert_string_to_api_options("");
  auto const null = qor::convert_string_to_api_options(nullptr);
  auto const array = qor::convert_string_to_api_options("[1,2]");
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(object->get("k"), "v");
  EXPECT_EQ(empty->str(), "null");
  EXPECT_EQ(null->str(), "null");
  // An array root is kept as parsed, but its indices are not treated as keys.
  EXPECT_FALSE(array->has("0"));
  EXPECT_EQ(array->str(), "[1,2]");
}

TEST(ConvertStringToApiOptionsTest, InvalidTextIsReportedAndGivesEmptyOptions) {
  // Trailing text, an unclosed object, a comment and a raw byte inside a string value are each
  // rejected by the parser.
  for (char const* text : {"{} x", "{", "{\"a\":1} // c", "{\"a\":\"\xff\"}"}) {
    zentak_test::LogCapture const log;
    auto const options = qor::convert_string_to_api_options(text);
    // Each rejected text yields exactly one warning, made of the fixed prefix followed by the
    // input itself. The call then returns null options instead of throwing.
    EXPECT_EQ(log.texts(qor::wlog::kWarning),
              std::vector<std::string>{std::string("Invalid json stream:") + text});
    EXPECT_EQ(options->str(), "null") << text;
    EXPECT_FALSE(options->has("a"));
  }
}

TEST(ConvertStringToApiOptionsTest, NestingIsLimited) {
  // Builds an object whose "k" holds levels-1 nested empty arrays, so the text has exactly levels
  // bracket levels; for example, 3 gives {"k":[[]]}.
  auto const nested = [](int levels) {
    return "{\"k\":" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  // Exactly kMaxOptionsNesting levels is accepted, and one more throws qor::Exception instead of
  // logging a warning.
  auto const at_limit = qor::convert_string_to_api_options(nested(qor::kMaxOptionsNesting));
  EXPECT_TRUE(at_limit->has("k"));
  // Refused however the text goes on, and before it is read as JSON.
  for (std::string const& text : {nested(qor::kMaxOptionsNesting + 1),
                                  std::string(100000, '[') + "x",
                                  "[{\"a\":" + std::string(200, '[')}) {
    try {
      qor::convert_string_to_api_options(text);
      ADD_FAILURE() << "accepted " << text.size() << " bytes";
    } catch (qor::Exception const& error) {
      EXPECT_STREQ(error.what(), "Options nested deeper than 100 levels.");
    }
  }
}

TEST(ForeachOptionTest, VisitsStringMembersInKeyOrder) {
  qor::Options options(R"({"b":"2","a":"1","n":3})");
  std::vector<std::pair<std::string, std::string>> seen;
  // foreach_option hands key and value over by value, so the callback may move them.
  qor::foreach_option(options, [&](std::string key, std::string value) {
    seen.emplace_back(std::move(key), std::move(value));
  });
  // The number member "n" is skipped, and the visit follows key order, not the b, a order of the
  // text.
  EXPECT_THAT(seen, ElementsAre(std::make_pair("a", "1"), std::make_pair("b", "2")));

  int calls = 0;
  // Null options and an array of numbers produce no calls, while an array holding a string throws
  // nlohmann's invalid_iterator.
  qor::foreach_option(qor::Options(), [&](std::string, std::string) { ++calls; });
  qor::foreach_option(qor::Options("[1, 2]"), [&](std::string, std::string) { ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_THROW(qor::foreach_option(qor::Options("[\"s\"]"), [](std::string, std::string) {}),
               nlohmann::json::invalid_iterator);
  // An empty callback surfaces as std::bad_function_call rather than being skipped.
  EXPECT_THROW(qor::foreach_option(options, nullptr), std::bad_function_call);
}

TEST(OptionsStreamTest, WidthSelectsIndentation) {
  qor::Options options(R"({"a":"1"})");
  std::ostringstream compact;
  compact << options;
  EXPECT_EQ(compact.str(), R"({"a":"1"})");

  std::ostringstream indented;
  // A stream width selects pretty-printing, with that many fill characters per indent level. The
  // '.' fill makes the indent visible. The unpadded "|" shows the operator consumes the width.
  indented << std::setfill('.') << std::setw(2) << options << "|" << std::setw(0);
  EXPECT_EQ(indented.str(), "{\n..\"a\": \"1\"\n}|");

  std::shared_ptr<qor::IOptions> shared = std::make_shared<qor::Options>(R"({"b":"2"})");
  std::ostringstream through_pointer;
  // A shared_ptr to IOptions streams the JSON it points to, and an empty pointer prints null.
  through_pointer << shared << ";" << std::shared_ptr<qor::IOptions>();
  EXPECT_EQ(through_pointer.str(), R"({"b":"2"};null)");
}

TEST(ParseOptionCollectionTest, KeyOrDefault) {
  struct Case {
    char const* options;
    char const* default_value;
    std::set<std::string> expected;
  } const cases[] = {
      {R"({"dbg":"a,b,,c"})", "x", {"a", "b", "c", "kept"}},
      {R"({"dbg":""})", "x,y", {"kept"}},
      {R"({})", "x,y", {"kept", "x", "y"}},
      {R"({})", "", {"kept"}},
  };
  // Each row starts from {"kept"}. A present key, even an empty one, is split on commas with empty
  // pieces dropped and its pieces added. The default is used only when the key is absent, and
  // existing members always stay.
  for (auto const& c : cases) {
    std::set<std::string> out{"kept"};
    qor::args::parse_option_collection(out, qor::convert_string_to_api_options(c.options), "dbg",
                                       c.default_value);
    EXPECT_EQ(out, c.expected) << c.options << " / " << c.default_value;
  }
  std::set<std::string> out;
  // Null options count as options without the key, so the default "a" is split and added.
  qor::args::parse_option_collection(out, nullptr, "dbg", "a");
  EXPECT_THAT(out, ElementsAre("a"));
}

}  // namespace
