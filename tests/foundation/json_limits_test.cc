// The nesting limit of JSON from outside: the parse that counts the nesting
// in its own pass gives what json::parse gives, its errors included, and
// refuses a text at its first level beyond the limit.

#include "foundation/json_limits.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// "value <dump>" for a text that `parse` read; for an error, its type (a
// parse_error, or out_of_range for a number beyond double) and message.
template <class Parse>
std::string outcome(Parse parse) {
  try {
    return parse();
  } catch (json::parse_error const& error) {
    return std::string("parse_error ") + error.what();
  } catch (json::out_of_range const& error) {
    return std::string("out_of_range ") + error.what();
  } catch (json::exception const& error) {
    return std::string("other ") + error.what();
  }
}

// As outcome(), "deeper" for a refusal.
std::string limited_outcome(std::string const& text, int limit) {
  return outcome([&]() -> std::string {
    json parsed = json::array({"untouched"});
    if (!qor::json_parse_within_nesting(text, limit, parsed)) {
      return parsed.is_null() ? "deeper" : "deeper, but not null: " + parsed.dump();
    }
    return "value " + parsed.dump();
  });
}

std::string library_outcome(std::string const& text) {
  return outcome([&] { return "value " + json::parse(text).dump(); });
}

// Clients see json::parse's messages in their errors ("Invalid zek/json
// format,[json.exception.parse_error.101] ..."): the one-pass parse keeps
// them, and its values, for every text within the limit.
TEST(JsonParseWithinNestingTest, GivesWhatJsonParseGives) {
  char const* const texts[] = {
      "",
      "   ",
      "{",
      R"({"sentences":)",
      R"({"a":[1,2,]})",
      R"({"a" 1})",
      "[1] x",
      "[1]]",
      "[1] [2]",
      "[1]  \n",
      "nul",
      "01",
      "1e999",
      R"("\ud800")",
      "\"\xff\"",
      "\"tab\there\"",
      R"({"a":1,"a":2,"b":{"c":[]}})",
      R"([1,2.5e3,-7,18446744073709551615,18446744073709551616,true,null,"\u00e9"])",
      "[[[x",
  };
  for (char const* text : texts) {
    EXPECT_EQ(limited_outcome(text, 64), library_outcome(text)) << text;
  }
  EXPECT_EQ(limited_outcome("[1] x", 64).rfind("parse_error [json.exception.parse_error.101]", 0),
            0u);
  EXPECT_EQ(limited_outcome("1e999", 64).rfind("out_of_range [json.exception.out_of_range.406]", 0),
            0u);
}

TEST(JsonParseWithinNestingTest, RefusesAtTheFirstLevelBeyondTheLimit) {
  EXPECT_EQ(limited_outcome("[{\"a\":[[1]]}]", 4), "value [{\"a\":[[1]]}]");
  // Refused whatever follows the level beyond the limit, even text that is
  // no JSON; an error before that level is the parse error.
  for (std::string const& text :
       {std::string("[{\"a\":[[[1]]]}]"), std::string(100000, '['), std::string("[[[[[x"),
        std::string("{\"a\":[[[{}]]]} trailing")}) {
    EXPECT_EQ(limited_outcome(text, 4), "deeper") << text;
    EXPECT_TRUE(qor::json_nested_deeper(text, 4)) << text;
  }
  std::string const broken_early = "[[x[[[[[";
  EXPECT_EQ(limited_outcome(broken_early, 4), library_outcome(broken_early));
  EXPECT_FALSE(qor::json_nested_deeper(broken_early, 4));
}

}  // namespace
