/*
 * Tests how a StringStringMap is written to and read from a stream as compact JSON. Maps of
 * strings round-trip, and an empty map is written as null. JSON of another shape is reported on
 * stdout and leaves the table as it was, while text that is not JSON throws.
 */
#include "compiler/builder/id_tables.h"

#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using qor::compiler::StringStringMap;

std::string stored(StringStringMap const& table) {
  std::ostringstream out;
  qor::compiler::ostream(table, out);
  return out.str();
}

// Takes the table by value, so each call starts from its own copy of the given contents.
StringStringMap read(std::string const& text, StringStringMap table = {}) {
  std::istringstream in(text);
  qor::compiler::istream(table, in);
  return table;
}

TEST(StringStringMapTest, StoredAsCompactJson) {
  StringStringMap const table{{"12", "rules/person.zek"}, {"3", "r\xC3\xA9gles\n"}};
  EXPECT_EQ(stored(table), "{\"12\":\"rules/person.zek\",\"3\":\"r\xC3\xA9gles\\n\"}");
  EXPECT_EQ(read(stored(table)), table);
  EXPECT_EQ(stored({}), "null");
  // Reading null empties a table that held entries.
  EXPECT_THAT(read("null", {{"a", "b"}}), ::testing::IsEmpty());
  // A value that is not valid UTF-8 makes the JSON dump throw.
  EXPECT_THROW(stored({{"bad", "\xFF"}}), nlohmann::json::type_error);
}

TEST(StringStringMapTest, FirstOfTwoMembersCounts) {
  EXPECT_EQ(read(R"({"a":"1","a":"2","b":"3"})"), (StringStringMap{{"a", "1"}, {"b", "3"}}));
}

TEST(StringStringMapTest, OtherJsonIsReportedAndChangesNothing) {
  StringStringMap const before{{"kept", "yes"}};
  for (char const* text : {"[1,2]", R"({"a":1})", R"("text")", R"({"a":"1","b":{"a":"x"}})"}) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(read(text, before), before) << text;
    std::string const output = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(output, ::testing::StartsWith(
                            "Invalid json stream StringStringMap[json.exception.type_error."))
        << text;
    EXPECT_THAT(output, ::testing::EndsWith("\n"));
  }
  // Truncated or empty text throws rather than being reported.
  EXPECT_THROW(read(R"({"a":)", before), nlohmann::json::parse_error);
  EXPECT_THROW(read("", before), nlohmann::json::parse_error);
}

}  // namespace
