/*
 * to_string turns the blackboard's diagnostics into one JSON text. "return" is false once an error
 * is filed, and "sink" maps each source name to its records in filing order, with keys sorted
 * byte-wise. Each record carries msg and type, plus line and column when its line is not negative.
 * The text lives in results::api_error_info_buffer, which each call overwrites.
 * error_info->reset() clears both the records and that buffer.
 */
#include "compiler/frontend/results.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "compiler/frontend/diagnostics.h"
#include "support/compiler_blackboard.h"

namespace {

using qor::compiler::results::to_string;
using zentak_test::BoundBlackboard;

TEST(CompilerResultsTest, EmptyCompilation) {
  BoundBlackboard const bound;
  // With no record at all the result is still a success with an empty sink.
  EXPECT_STREQ(to_string(*bound.blackboard), R"({"return":true,"sink":{}})");
  EXPECT_FALSE(qor::compiler::results::has_errors());
}

TEST(CompilerResultsTest, SyntaxErrorWithMarkers) {
  BoundBlackboard const bound;
  // The record lands under a.zek, the default source name of BoundBlackboard.
  qor::compiler::compiler_error("m", 3, 5, "", 0);
  // The parse-error handler files its markers without a line.
  qor::compiler::compiler_error_marker("... x ...", -1, 5);
  qor::compiler::compiler_error_marker("----^", -1, 5);
  EXPECT_STREQ(to_string(*bound.blackboard),
               R"({"return":false,"sink":{"a.zek":[{"column":5,"line":3,"msg":"m","type":"error"},)"
               R"({"msg":"... x ...","type":"error_marker"},{"msg":"----^","type":"error_marker"}]}})");
}

TEST(CompilerResultsTest, MembersAndOrder) {
  // b.zek is the starting source name; only the records filed before the switch below go to it.
  BoundBlackboard const bound(nullptr, "b.zek");
  bound->code_mask = ~std::uint64_t{0};
  // Only this record shows a code in the output; the note with code 8 below, filed with line -1,
  // has no line, column or code.
  qor::compiler::compiler_warning("w", 2, 1, 64);
  // Keys sort byte-wise, so A.zek comes before app, and app before b.zek.
  bound->set_source_filename("A.zek");
  qor::compiler::compiler_note("at zero", 0, 0, 0);
  qor::compiler::compiler_note("coded", -1, 0, 8);
  qor::compiler::application_note("done");
  // Creates an empty record list for a source that has no records.
  qor::compiler::results::sink("empty.zek");
  // Warnings and notes only: a success.
  EXPECT_STREQ(to_string(*bound.blackboard),
               R"({"return":true,"sink":{)"
               R"("A.zek":[{"column":0,"line":0,"msg":"at zero","type":"note"},)"
               R"({"msg":"coded","type":"note"}],)"
               R"("app":[{"msg":"done","type":"note"}],)"
               R"("b.zek":[{"code":64,"column":1,"line":2,"msg":"w","type":"warning"}],)"
               R"("empty.zek":[]}})");
}

TEST(CompilerResultsTest, StringEscaping) {
  BoundBlackboard const bound;
  qor::compiler::compiler_note("q\"t\tb\\n\nc\x01 \xC3\xA9 \x7F", -1, 0, 0);
  EXPECT_STREQ(to_string(*bound.blackboard),
               "{\"return\":true,\"sink\":{\"a.zek\":[{\"msg\":"
               "\"q\\\"t\\tb\\\\n\\nc\\u0001 \xC3\xA9 \x7F\",\"type\":\"note\"}]}}");
}

TEST(CompilerResultsTest, ErrorCountAndReset) {
  BoundBlackboard const bound;
  qor::compiler::compiler_error("e1", 1, 1, "", 0);
  qor::compiler::compiler_error_marker("x", 1, 1);
  qor::compiler::compiler_warning("w", 1, 1, 0);
  qor::compiler::application_error("e2");
  EXPECT_TRUE(qor::compiler::results::has_errors());
  // Only the compiler error and the application error count; the marker and the warning do not.
  EXPECT_EQ(qor::compiler::results::count_errors(), 2u);

  // The pointer refers into the shared buffer that the next to_string overwrites, so its text is
  // copied first.
  char const* const first = to_string(*bound.blackboard);
  std::string const first_text = first;
  bound->error_info->reset();
  EXPECT_EQ(qor::compiler::results::api_error_info_buffer, "");
  EXPECT_TRUE(bound->error_info->sinks.empty());
  EXPECT_FALSE(qor::compiler::results::has_errors());
  char const* const second = to_string(*bound.blackboard);
  EXPECT_STREQ(second, R"({"return":true,"sink":{}})");
  EXPECT_NE(first_text, second);
  // The returned pointer is the buffer's own storage.
  EXPECT_EQ(second, qor::compiler::results::api_error_info_buffer.c_str());
}

TEST(CompilerResultsTest, UncheckedInvalidUtf8LeavesTheBufferAlone) {
  BoundBlackboard const bound;
  char const* const before = to_string(*bound.blackboard);
  // A lone 0xFF byte is not valid UTF-8, and nlohmann::json throws type_error when it dumps it.
  qor::compiler::compiler_error_marker("\xFF", 1, 1);
  EXPECT_THROW(to_string(*bound.blackboard), nlohmann::json::type_error);
  // The throw leaves the buffer untouched, so the earlier pointer still reads the earlier text.
  EXPECT_STREQ(before, R"({"return":true,"sink":{}})");
}

}  // namespace
