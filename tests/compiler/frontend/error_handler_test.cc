/*
 * Tests the parser's error handler and collect_formatted_errors. For a failure, the handler files
 * one error record followed by two marker records: an excerpt of the line from the rule's start,
 * and a dashed line ending in "^". report() sets the context's start to the text's beginning, runs
 * the handler with the rule start and the failure as offsets into the text, checks that the three
 * records have that shape, and returns their fields. collect_formatted_errors turns every sink's
 * records into text lines.
 */
#include "compiler/frontend/error_handler.h"

#include <iterator>
#include <string>
#include <vector>

#include <boost/spirit/home/support/info.hpp>
#include <gtest/gtest.h>

#include "compiler/frontend/parser_messages.h"
#include "support/compiler_blackboard.h"

namespace {

using qor::compiler::DiagnosticsInfo;
using qor::compiler::SourceIterator;
using zentak_test::BoundBlackboard;

SourceIterator at(std::string const& text, std::size_t offset) {
  SourceIterator position(text.begin());
  std::advance(position, offset);
  return position;
}

std::vector<DiagnosticsInfo> const& sink_records(BoundBlackboard const& bound) {
  return bound->error_info->sinks.at("a.zek");
}

struct Report {
  std::int32_t line;
  std::int32_t column;
  std::string message;
  std::string excerpt;
  std::string caret;
};

Report report(std::string const& text, std::size_t rule_start, std::size_t failure,
              qor::compiler::Diagnostics const& messages = {}, char const* tag = "literal-char") {
  BoundBlackboard const bound;
  // Keeps the blackboard just bound and sets the start to the text's beginning, so the line and
  // column count from there.
  qor::compiler::get_ctx().reset(at(text, 0), qor::compiler::get_ctx().blackboard, nullptr);
  qor::compiler::parser::ErrorHandlerImpl const handler;
  handler(messages, "r", at(text, rule_start), at(text, text.size()), at(text, failure),
          boost::spirit::info(tag));
  auto const& filed = sink_records(bound);
  EXPECT_EQ(filed.size(), 3u);
  // When the count is wrong, an empty Report is returned so that the records are not indexed out
  // of range.
  if (filed.size() != 3u) return {};
  EXPECT_EQ(filed[0].type, DiagnosticsInfo::error);
  // Both markers carry line -1 and the error's column.
  for (int i : {1, 2}) {
    EXPECT_EQ(filed[i].type, DiagnosticsInfo::error_marker);
    EXPECT_EQ(filed[i].line, -1);
    EXPECT_EQ(filed[i].column, filed[0].column);
  }
  return {filed[0].line, filed[0].column, filed[0].message, filed[1].message, filed[2].message};
}

TEST(ErrorHandlerTest, PositionExcerptAndCaret) {
  struct Case {
    std::string text;
    std::size_t rule_start;
    std::size_t failure;
    std::int32_t line;
    std::int32_t column;
    std::string excerpt;
    std::string caret;
  };
  std::string const long_line = "abcdefghijklmnopqrstuvwxyz0123";
  // Worked case "abcdef" with the rule starting at 3 and the failure at 5: the excerpt "... def
  // ..." begins at the rule's start, and the caret has 4 dashes for "... " plus 2 for "de", so "^"
  // falls under "f" at column 6.
  std::vector<Case> const cases = {
      {"xyz", 0, 0, 1, 1, "... xyz ...", "----^"},
      {"q\n\tX", 0, 3, 2, 5, "... q \tX ...", "-------^"},
      {"abc\tX", 0, 4, 1, 5, "... abc X ...", "--------^"},
      {long_line, 0, 20, 1, 21, "... lmnopqrstuvwxyz012 ...", "-------------^"},
      {"ab", 2, 2, 1, 3, "...  ...", "----^"},
      {"abcdefgh\xC3\xA9\xC3\xA9X", 0, 12, 1, 13, "... bcdefgh\xC3\xA9\xC3\xA9X ...",
       "---------------^"},
      {"ab\tc\nde", 0, 0, 1, 1, "... ab c  ...", "----^"},
      {"ab\r\ncd", 0, 1, 1, 2, "... ab  ...", "-----^"},
      // The rule began later on the line: the excerpt starts there, the
      // column still counts from the line's start.
      {"abcdef", 3, 5, 1, 6, "... def ...", "------^"},
      {"ab\ncdef", 4, 6, 2, 4, "... def ...", "------^"},
  };
  for (Case const& c : cases) {
    Report const r = report(c.text, c.rule_start, c.failure);
    EXPECT_EQ(r.line, c.line) << c.text;
    EXPECT_EQ(r.column, c.column) << c.text;
    std::string expected_excerpt = c.excerpt;
    // The handler writes a blank in the excerpt where the source has a tab, so the expected
    // excerpts are changed the same way.
    for (char& ch : expected_excerpt) {
      if (ch == '\t') ch = ' ';
    }
    EXPECT_EQ(r.excerpt, expected_excerpt) << c.text;
    EXPECT_EQ(r.caret, c.caret) << c.text;
  }
}

TEST(ErrorHandlerTest, MessageChoice) {
  // With no messages registered, the generic text names the failed tag and the rule.
  EXPECT_EQ(report("ac", 0, 1).message, "Invalid syntax: expected literal-char in r");
  qor::compiler::Diagnostics messages;
  messages.add("r", "rule text");
  EXPECT_EQ(report("ac", 0, 1, messages).message, "rule text");
  messages.add("qr_item", "item text");
  // A message registered under the failed tag wins over the rule's message; for any other tag the
  // rule's message is used.
  EXPECT_EQ(report("ac", 0, 1, messages, "qr_item").message, "item text");
  EXPECT_EQ(report("ac", 0, 1, messages, "literal-char").message, "rule text");
}

TEST(ErrorHandlerTest, CollectFormattedErrors) {
  BoundBlackboard const bound;
  qor::compiler::compiler_error("m", 3, 5, "", 0);
  qor::compiler::compiler_error_marker("... x ...", -1, 5);
  qor::compiler::compiler_error_marker("----^", -1, 5);
  bound->set_source_filename("b.zek");
  qor::compiler::compiler_warning("w", 1, 2, 0);
  // Records are rendered sink by sink as "file(line,column): message", and marker lines are
  // indented by 13 blanks; after the filename change the warning goes to the "b.zek" sink.
  EXPECT_EQ(qor::compiler::collect_formatted_errors(bound->error_info->sinks),
            (std::vector<std::string>{"a.zek(3,5): m", std::string(13, ' ') + "... x ...",
                                      std::string(13, ' ') + "----^", "b.zek(1,2): w"}));
}

}  // namespace
