#include "compiler/frontend/source_position.h"

#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/frontend/diagnostics.h"
#include "compiler/frontend/grammar_context.h"
#include "compiler/frontend/written_source.h"
#include "support/compiler_blackboard.h"

namespace {

using qor::compiler::SourceIterator;
using qor::compiler::SourceRange;
using zentak_test::BoundBlackboard;

SourceIterator at(std::string const& text, std::size_t offset) {
  SourceIterator position(text.begin());
  std::advance(position, offset);
  return position;
}

SourceRange rest_of(std::string const& text, std::size_t offset) {
  return SourceRange(at(text, offset), at(text, text.size()));
}

// Every offset of one text through the three ways a column is asked for:
// the thread's parse (in rising order, then falling, as a grammar that backs
// up asks), the file behind a text without substitutions, and the one-off
// location of an error. Tabs at and between stops, a two-byte character
// (two columns: bytes are counted), CR LF and LF CR, and the end of a last
// line without a line feed.
TEST(SourcePositionTest, EveryOffsetHasTheColumnOfItsLine) {
  std::string const text = "ab\tc\r\n\t\xC3\xA9\tx\n\rend";
  struct Expected {
    std::int32_t line;
    std::int32_t column;
  };
  std::vector<Expected> const expected = {
      {1, 1}, {1, 2}, {1, 3},   // a b \t
      {1, 5}, {1, 6},           // c \r
      {2, 1}, {2, 1},           // \n \t
      {2, 5}, {2, 6}, {2, 7},   // the two bytes of the character, \t
      {2, 9}, {2, 10},          // x \n
      {3, 1}, {3, 1}, {3, 2},   // \r e n
      {3, 3}, {3, 4}};          // d, the end
  ASSERT_EQ(expected.size(), text.size() + 1);
  std::vector<std::size_t> offsets;
  for (std::size_t offset = 0; offset <= text.size(); ++offset) offsets.push_back(offset);
  std::vector<std::size_t> falling(offsets.rbegin(), offsets.rend());
  for (auto const& order : {offsets, falling}) {
    qor::compiler::get_ctx().reset(SourceIterator(text.begin()), nullptr, nullptr);
    for (std::size_t const offset : order) {
      auto const location = qor::compiler::get_location(rest_of(text, offset));
      EXPECT_EQ(location.first, expected[offset].line) << offset;
      EXPECT_EQ(location.second, expected[offset].column) << offset;
    }
  }
  qor::compiler::WrittenSource const written(text, {{0, std::int32_t{0}}});
  for (std::size_t const offset : offsets) {
    EXPECT_EQ(written.column(offset), expected[offset].column) << offset;
    auto const location = qor::compiler::text_location(
        text, text.begin() + static_cast<std::ptrdiff_t>(offset));
    EXPECT_EQ(location.first, expected[offset].line) << offset;
    EXPECT_EQ(location.second, expected[offset].column) << offset;
  }
}

TEST(SourcePositionTest, ColumnsUseTabStopsOfFour) {
  struct Case {
    std::string line;
    std::int32_t column;
  };
  for (Case const& c : std::vector<Case>{{"", 1},
                                         {"\t", 5},
                                         {"  \t", 5},
                                         {"    ", 5},
                                         {"\tx", 6},
                                         {"abc\t", 5},
                                         {"\xC3\xA9", 3}}) {
    std::string const text = "a\n" + c.line + "X";
    qor::compiler::get_ctx().reset(SourceIterator(text.begin()), nullptr, nullptr);
    auto const location = qor::compiler::get_location(rest_of(text, text.size() - 1));
    EXPECT_EQ(location.first, 2) << c.line;
    EXPECT_EQ(location.second, c.column) << c.line;
  }
  // The line start is bounded by where the text being parsed begins.
  std::string const text = "abcdX";
  qor::compiler::get_ctx().reset(at(text, 2), nullptr, nullptr);
  EXPECT_EQ(qor::compiler::get_location(rest_of(text, 4)).second, 3);
}

std::vector<std::string> errors(BoundBlackboard const& bound) {
  std::vector<std::string> result;
  for (auto const& [source, records] : bound->error_info->sinks) {
    for (auto const& record : records) {
      result.push_back(source + " " + std::to_string(record.line) + "," +
                       std::to_string(record.column) + " " + record.message);
    }
  }
  return result;
}

TEST(SourcePositionTest, InvalidStatementReportsTheFirstLineOnce) {
  BoundBlackboard const bound;
  std::string const text = "rule: {<\"a\">};\n\n\trul: {\"a\"};\r\nmore\n";
  qor::compiler::get_ctx().reset(SourceIterator(text.begin()), bound.blackboard.get(), nullptr);
  std::size_t const start = text.find("rul:");
  EXPECT_FALSE(qor::compiler::invalid_statement(rest_of(text, start), "Invalid statement:"));
  EXPECT_EQ(errors(bound),
            (std::vector<std::string>{"a.zek 3,5 Invalid statement:rul: {\"a\"};\r"}));
  // Any earlier error silences the fallback.
  EXPECT_FALSE(qor::compiler::invalid_statement(rest_of(text, text.find("more")), "Invalid statement:"));
  EXPECT_EQ(errors(bound).size(), 1u);
}

TEST(SourcePositionTest, InvalidStatementOnTheLastLineWithoutLineFeed) {
  BoundBlackboard const bound;
  std::string const text = "x\nbad text";
  qor::compiler::get_ctx().reset(SourceIterator(text.begin()), bound.blackboard.get(), nullptr);
  EXPECT_FALSE(qor::compiler::invalid_statement(rest_of(text, 2), "Invalid statement:"));
  EXPECT_EQ(errors(bound), (std::vector<std::string>{"a.zek 2,1 Invalid statement:bad text"}));
}

TEST(SourcePositionTest, IndentLine) {
  EXPECT_EQ(qor::compiler::indent_line(5, "abc"), "   abc");
  EXPECT_EQ(qor::compiler::indent_line(2, "abc"), "abc");
  EXPECT_EQ(qor::compiler::indent_line(1, "abc"), "abc");
  EXPECT_EQ(qor::compiler::indent_line(0, ""), " ");
}

}  // namespace
