/*
 * Tests display_return_message, which parses a compiler result as JSON, writes each diagnostic in
 * its "sink" as one line on the given stream, and returns 0 when "return" is true and -1 when it
 * is false, missing from the sink or the result is null. The helper show() runs it on a string and
 * captures both the code and the text written. The marker flag decides whether "error_marker"
 * diagnostics are indented under the line before them or printed with their own prefix. Malformed
 * results surface as nlohmann::json exceptions, and lines already written stay written. The last
 * test feeds in what the compiler's own error calls produce.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "compiler/frontend/diagnostics.h"
#include "compiler/frontend/results.h"
#include "support/compiler_blackboard.h"
#include "zentak/compiler.h"

namespace {

using zentak::compiler::display_return_message;

struct Shown {
  int code;
  std::string text;
};

// Runs the function into a string stream and returns the code together with everything written.
Shown show(char const* result, bool marker = true) {
  std::ostringstream out;
  int const code = display_return_message(result, out, marker);
  return {code, out.str()};
}

TEST(DisplayReturnMessageTest, OutcomesAndLines) {
  struct Case {
    char const* result;
    bool marker;
    int code;
    char const* text;
  };
  // An error with a position, a marker without one, a marker with one, and a warning without a
  // position; the empty list for b.zek writes nothing.
  std::string const marker_diagnostics =
      R"({"return":false,"sink":{"a.zek":[{"column":7,"line":3,"msg":"x","type":"error"},)"
      R"({"msg":"^ here","type":"error_marker"},{"msg":"m","type":"error_marker","line":3,"column":7},)"
      R"({"msg":"no position","type":"warning"}],"b.zek":[]}})";
  // When "return" is true the code is 0 and nothing is printed, even if the sink holds
  // diagnostics. A false result with no sink, or an empty one, gives -1 and no text.
  for (Case const& c : std::vector<Case>{
           {nullptr, true, -1, ""},
           {R"({"return":true,"sink":{"a.zek":[{"msg":"x","type":"error"}]}})", true, 0, ""},
           {R"({"return":false})", true, -1, ""},
           {R"({"return":false,"sink":{}})", true, -1, ""},
           {marker_diagnostics.c_str(), true, -1,
            "a.zek:3:7:\"error\" x\n"
            "               ^ here\n"
            "               m\n"
            "a.zek:no position\n"},
           {marker_diagnostics.c_str(), false, -1,
            "a.zek:3:7:\"error\" x\n"
            "a.zek:^ here\n"
            "a.zek:3:7:\"error_marker\" m\n"
            "a.zek:no position\n"},
           // Sinks and lists of other shapes.
           {R"({"return":false,"sink":[[{"msg":"x","type":"note"}]]})", true, -1, "0:x\n"},
           {R"({"return":false,"sink":{"s":{"k":{"msg":"x","type":"note"}}}})", true, -1, "s:x\n"},
           {R"({"return":false,"sink":{"s":[{"msg":"x\"y","type":"note","line":1,"column":2}]}})",
            true, -1, "s:1:2:\"note\" x\"y\n"},
           // A line without a column.
           {R"({"return":false,"sink":{"s":[{"msg":"x","type":"note","line":4}]}})", true, -1,
            "s:4:null:\"note\" x\n"},
       }) {
    Shown const shown = show(c.result, c.marker);
    EXPECT_EQ(shown.code, c.code) << (c.result ? c.result : "null");
    // With markers on, both marker messages are indented under the error and their own line and
    // column are not printed. With markers off, a marker prints like any diagnostic. An array sink
    // is named by index, nested objects are walked, quotes are not escaped, and a missing column
    // prints null.
    EXPECT_EQ(shown.text, c.text) << (c.result ? c.result : "null");
  }
}

TEST(DisplayReturnMessageTest, MalformedResults) {
  using nlohmann::json;
  for (auto const& [result, error] : std::vector<std::pair<char const*, char const*>>{
           {"[1]", "cannot use operator[] with a string argument with array"},
           {R"({"return":"yes"})", "type must be boolean, but is string"},
           {"{}", "type must be boolean, but is null"},
           // A diagnostic that is no object has no members.
           {R"({"return":false,"sink":{"a":[5]}})", "type must be string, but is null"},
           // A lone diagnostic object under a name counts as its member values.
           {R"({"return":false,"sink":{"s":{"msg":"x","type":"note"}}})",
            "type must be string, but is null"},
           {R"({"return":false,"sink":{"a":[{"msg":1,"type":"error"}]}})",
            "type must be string, but is number"},
           {R"({"return":false,"sink":{"a":[{"msg":"x"}]}})", "type must be string, but is null"},
           {R"({"return":false,"sink":{"a":[{"type":"note"}]}})",
            "type must be string, but is null"},
       }) {
    std::ostringstream out;
    EXPECT_THROW(
        {
          try {
            display_return_message(result, out, true);
          } catch (json::exception const& thrown) {
            EXPECT_THAT(thrown.what(), ::testing::HasSubstr(error)) << result;
            // The exception is rethrown so that EXPECT_THROW can check its type after its message
            // has been checked.
            throw;
          }
        },
        json::exception)
        << result;
  }
  // Lines written before a bad diagnostic stay written.
  std::ostringstream out;
  // The first diagnostic is printed before the bare 3 after it throws a type_error.
  EXPECT_THROW(display_return_message(R"({"return":false,"sink":{"a":[{"msg":"x","type":"note"},3]}})",
                                      out, true),
               nlohmann::json::type_error);
  EXPECT_EQ(out.str(), "a:x\n");
  // Input that is not JSON fails in parsing with a parse_error.
  EXPECT_THROW(display_return_message("not json", out, true), nlohmann::json::parse_error);
}

// What the compiler reports is what the console shows.
TEST(DisplayReturnMessageTest, CompilerResultsRoundTrip) {
  // The compiler's error calls write into the blackboard that this object binds. The error has a
  // line and column, and each marker is given line -1, so the markers show indented under the
  // error.
  zentak_test::BoundBlackboard const bound;
  qor::compiler::compiler_error("m", 3, 5, "", 0);
  qor::compiler::compiler_error_marker("... x ...", -1, 5);
  qor::compiler::compiler_error_marker("----^", -1, 5);
  Shown const shown = show(qor::compiler::results::to_string(*bound.blackboard));
  EXPECT_EQ(shown.code, -1);
  EXPECT_EQ(shown.text,
            "a.zek:3:5:\"error\" m\n"
            "               ... x ...\n"
            "               ----^\n");
}

}  // namespace
