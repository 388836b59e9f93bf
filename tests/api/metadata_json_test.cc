/*
 * Tests the JSON object that stream_json_api_metadata writes from a blackboard's metadata. It is
 * {} when empty and otherwise maps each key, in key order, to an array of its values. The stream's
 * width is used as the indent.
 */
#include "api/metadata_json.h"

#include <iomanip>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/written_document.h"

namespace {

// The width is set first because the streamer reads it as the indent, and afterwards it must be
// reset to 0.
std::string metadata(qor::Blackboard& blackboard, int width = 0) {
  std::ostringstream out;
  out << std::setw(width);
  qor::stream_json_api_metadata(blackboard, out);
  EXPECT_EQ(out.width(), 0);
  return out.str();
}

TEST(MetadataJsonTest, EmptyUntilSetThenAnObjectOfArrays) {
  zentak_test::WrittenDocument document;
  qor::Blackboard& blackboard = document.blackboard();
  EXPECT_EQ(metadata(blackboard), "{}");
  EXPECT_EQ(metadata(blackboard, 5), "{}");
  blackboard.set_metadata("document_date", "2020-01-01");
  EXPECT_EQ(metadata(blackboard), R"({"document_date":["2020-01-01"]})");
  blackboard.set_metadata("b", 1);
  blackboard.set_metadata("a\"", "\n");
  // Setting b again appends 2 to its array instead of replacing 1.
  blackboard.set_metadata("b", 2);
  EXPECT_EQ(metadata(blackboard),
            R"({"a\"":["\n"],"b":[1,2],"document_date":["2020-01-01"]})");
  EXPECT_EQ(metadata(blackboard, 1), "{\n \"a\\\"\": [\n  \"\\n\"\n ],\n \"b\": [\n  1,\n  2\n ],\n"
                                     " \"document_date\": [\n  \"2020-01-01\"\n ]\n}");
}

TEST(MetadataJsonTest, IllFormedUtf8IsTheLibrarysTypeError) {
  zentak_test::WrittenDocument document;
  // The byte after "bad" makes the text ill-formed UTF-8, and the library's type_error passes
  // through uncaught.
  document.blackboard().set_metadata("k", "bad\xff");
  std::ostringstream out;
  EXPECT_THROW(qor::stream_json_api_metadata(document.blackboard(), out),
               nlohmann::json::type_error);
}

}  // namespace
