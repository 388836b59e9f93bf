/*
 * Checks how the f-string template check accepts or refuses values and what it reports. Each value
 * is placed in a small source text whose reset gives the thread's grammar context its start. The
 * check gets only the value's range. The test reads the result from the returned flag and from the
 * bound blackboard's report lines. Accepted values must leave no lines. Each refusal leaves
 * exactly one line holding the message followed by the value.
 */
#include "compiler/frontend/fstring_template.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/frontend/grammar_context.h"
#include "support/compiler_blackboard.h"
#include "support/diagnostic_lines.h"

namespace {

namespace action = qor::compiler::parser::action;
using qor::compiler::SourceIterator;
using qor::compiler::SourceRange;
using Lines = std::vector<std::string>;
using zentak_test::BoundBlackboard;
using zentak_test::diagnostic_lines;

// The value stands on line 2 after a tab, followed by a second line that
// the report leaves out.
struct Source {
  // The value always starts 7 bytes in: "x = 1\n\t" is 7 characters. The text after it means the
  // range never reaches the end of the source.
  explicit Source(std::string value)
      : text("x = 1\n\t" + value + "\nnext line"), size(value.size()) {
    auto& context = qor::compiler::get_ctx();
    // Resets the thread's context so lines are counted from the start of this text, keeping
    // whatever blackboard is already bound.
    context.reset(SourceIterator(text.begin()), context.blackboard, nullptr);
  }
  SourceRange range() const {
    SourceIterator first(text.begin());
    std::advance(first, 7);
    SourceIterator last = first;
    std::advance(last, size);
    return SourceRange(first, last);
  }
  std::string const text;
  std::size_t const size;
};

TEST(FstringTemplateTest, AcceptedTemplates) {
  BoundBlackboard const bound;
  for (std::string value :
       {"f\"{capture.text}\"", "f\"{rule.x[0].y}\"", "f\"{this.f(x)}\"",
        "f\"{capture.text.lower()}\"", "f\"{capture.}\"", "f\"a {{b}} {capture.x} and {rule.y}\"",
        "f\"\"\"{sentence.text} \"q\" \"\"\""}) {
    EXPECT_TRUE(action::check_formated_attributes_fn(Source(value).range())) << value;
  }
  EXPECT_TRUE(diagnostic_lines(bound).empty());
}

TEST(FstringTemplateTest, RefusedTemplatesAreReportedWithTheirFirstLine) {
  struct Case {
    std::string value;
    std::string message;
  };
  std::vector<Case> const cases = {
      {"f\"{capture}\"", "Valid variables in fstring are (capture, rule, self, this) "},
      {"f\"{self.x}\"", "Valid variables in fstring are (capture, rule, self, this) "},
      {"f\"{capture.text} {rule}\"", "Invalid fstring, missing variable ex: f\"{capture}.\""},
      {"f\"{capture.text\"", "Invalid fstring, missing variable ex: f\"{capture}.\""},
      {"f\"text\"",
       "Invalid fstring, no capture section in value, missing '{...}' section to be resolved. "},
      {"f\"{{capture.text}}\"",
       "Invalid fstring, no capture section in value, missing '{...}' section to be resolved. "},
      {"f\"a } b {capture.x}\"",
       "Invalid fstring, missing '}' bracket of needs to be escaped as '}}'. "},
      {"f\"{capture.x {rule.y}}\"",
       "Open '{' inside variable is not allowed and needs to be escaped as '{{' . "},
      {"f\"{capture.input}\"", "Invalid fstring, has invalid keyword:"},
      {"f\"{capture.closest}\"", "Invalid fstring, has invalid keyword:"},
      {"f\"{normalize(x)}\"", "Invalid fstring, invalid keywords:"},
      {"f\"{capture.x.}\"", "Invalid fstring, invalid keywords:"},
      // The scan passes, but no single-brace section is left for the runtime.
      {"f\"{capture.a{{b}\"", "Invalid fstring, No variables found: "},
  };
  for (Case const& c : cases) {
    BoundBlackboard const bound;
    EXPECT_FALSE(action::check_formated_attributes_fn(Source(c.value).range())) << c.value;
    // The line is the record type, then line,column (here 2,5), then a code and the message with
    // the value added after it.
    EXPECT_EQ(diagnostic_lines(bound), (Lines{"0 2,5 0 " + c.message + c.value})) << c.value;
  }
}

TEST(FstringTemplateTest, ReportsOnlyTheFirstLineAndOnlyWhileTheCompilationHasNoError) {
  BoundBlackboard const bound;
  // A triple-quoted value spanning two lines; the report keeps only the part before the line
  // break.
  std::string const value = "f\"\"\"{capture}\nsecond\"\"\"";
  EXPECT_FALSE(action::check_formated_attributes_fn(Source(value).range()));
  EXPECT_EQ(diagnostic_lines(bound),
            (Lines{"0 2,5 0 Valid variables in fstring are (capture, rule, self, this) "
                   "f\"\"\"{capture}"}));
  // This value fails on its own, but it adds no second line because the blackboard already holds
  // an error.
  EXPECT_FALSE(action::check_formated_attributes_fn(Source("f\"text\"").range()));
  EXPECT_EQ(diagnostic_lines(bound).size(), 1u);
}

}  // namespace
