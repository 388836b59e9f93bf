/*
 * Tests for the parsers that turn formatted strings and arc lines into symbols and arcs of a
 * Builder rule. Formatted strings and pushed lines go into an opened rule, which is closed and
 * built so that its accepted inputs or transductions can be listed and compared as sets. Arc lines
 * are also parsed directly into symbol pairs, in raw or regex form, and the tests check how errors
 * come back: through ErrorCode, as exceptions, or as messages on stderr. A rule must be opened
 * before anything is pushed and closed before build.
 */
#include "afst/text_input.h"

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

#include "afst/builder.h"
#include "support/network_paths.h"

namespace {

using qor::afst::Builder;
using qor::afst::SymbolPairs;
using qor::afst::transducer_escapable;
using qor::string::unicode::ErrorCode;
using Strings = std::set<std::string>;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using P = std::pair<std::string, std::string>;

// The inputs of at most `max_arcs` symbols that the rule of `text` accepts,
// its symbols joined by "|".
Strings formatted(const std::string& text, size_t max_arcs = 6) {
  Builder builder;
  // add_formatted_string pushes into the open rule; max_arcs keeps closures such as "*" to a
  // finite set of paths.
  builder.open_rule();
  qor::afst::add_formatted_string(&builder, text);
  builder.close_rule();
  return zentak_test::accepted_inputs_up_to(*builder.build(true), max_arcs, "|");
}

TEST(FormattedStringTest, CharactersWildcardsBracketsAndEscapes) {
  EXPECT_EQ(formatted("a.b"), Strings({"a|??|b"}));
  EXPECT_EQ(formatted("a\\("), Strings({"a|("}));
  // A bracketed run is one multi-character symbol "abc", not a choice among its letters.
  EXPECT_EQ(formatted("[abc]x"), Strings({"abc|x"}));
  // Closure and count characters with no group before them stay literal symbols.
  EXPECT_EQ(formatted("a*+?,}"), Strings({"a|*|+|?|,|}"}));
  // A backslash that ends the text ends it.
  EXPECT_EQ(formatted("ab\\"), Strings({"a|b"}));
}

TEST(FormattedStringTest, GroupsAndClosures) {
  // With at most 3 arcs the star stops at two repetitions, giving 1 + 2 + 4 = 7 inputs.
  EXPECT_EQ(formatted("a(b|c)*", 3),
            Strings({"a", "a|b", "a|c", "a|b|b", "a|b|c", "a|c|b", "a|c|c"}));
  EXPECT_EQ(formatted("(ab){2}"), Strings({"a|b|a|b"}));
  EXPECT_EQ(formatted("x(a)?"), Strings({"x", "x|a"}));
}

TEST(FormattedStringTest, MissingBracketsThrowAndKeepWhatWasPushed) {
  Builder builder;
  builder.open_rule();
  try {
    qor::afst::add_formatted_string(&builder, "x[abc");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "missing braket ]");
  }
  // The throw leaves the rule open with what was pushed for "x", which is why its network has 2
  // states.
  EXPECT_EQ(builder.current->network->NumStates(), 2);
  Builder other;
  other.open_rule();
  EXPECT_THROW(
      {
        try {
          qor::afst::add_formatted_string(&other, "(a){2");
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "missing } braket]");
          // Rethrown so that EXPECT_THROW checks the type while the inner block checks the
          // message.
          throw;
        }
      },
      std::runtime_error);
}

TEST(FormattedStringTest, MalformedUtf8Throws) {
  // The bad byte sits in plain text, inside brackets, inside a count and after a backslash.
  for (const char* text : {"a\xFF", "[a\xFF]", "(a){\xFF}", "\\\xC3"}) {
    Builder builder;
    builder.open_rule();
    EXPECT_THROW(qor::afst::add_formatted_string(&builder, text), utf8::exception) << text;
  }
}

SymbolPairs raw(const std::string& line) {
  ErrorCode error;
  SymbolPairs pairs = qor::afst::parseline_raw(line, transducer_escapable(), error);
  // Escape errors arrive through error rather than an exception, so a nonzero code fails here.
  EXPECT_EQ(error.code, 0) << line << ": " << error.message;
  return pairs;
}

SymbolPairs regex(const std::string& line) {
  ErrorCode error;
  SymbolPairs pairs = qor::afst::parseline(line, transducer_escapable(), error);
  EXPECT_EQ(error.code, 0) << line << ": " << error.message;
  return pairs;
}

TEST(ArcLineTest, PlainForm) {
  // Inputs and outputs pair up position by position, and the shorter side is padded with "eps"; a
  // line with no colon pairs each input with "in".
  EXPECT_THAT(raw("ab:xyz"), ElementsAre(P("a", "x"), P("b", "y"), P("eps", "z")));
  EXPECT_THAT(raw("abc:x"), ElementsAre(P("a", "x"), P("b", "eps"), P("c", "eps")));
  EXPECT_THAT(raw("abc"), ElementsAre(P("a", "in"), P("b", "in"), P("c", "in")));
  EXPECT_THAT(raw("ab:"), ElementsAre(P("a", "eps"), P("b", "eps")));
  // The bracketed output "[+Nn]" is one symbol, paired with "eps" once the inputs have run out.
  EXPECT_THAT(raw("haus:haus[+Nn]"), ElementsAre(P("h", "h"), P("a", "a"), P("u", "u"),
                                                 P("s", "s"), P("eps", "+Nn")));
  // "[#end]" stays one symbol, while "[ab]" is split into its four characters, brackets included.
  EXPECT_THAT(raw("[#end]x"), ElementsAre(P("#end", "in"), P("x", "in")));
  EXPECT_THAT(raw("[ab]"), ElementsAre(P("[", "in"), P("a", "in"), P("b", "in"), P("]", "in")));
  // The code point after an escaped backslash is never a split point.
  EXPECT_THAT(raw("\\(\\\\:\\)"),
              ElementsAre(P("(", "in"), P("\\", "in"), P(":", "in"), P(")", "in")));
  EXPECT_THAT(raw("\\u00e4:\\x41"), ElementsAre(P("\xC3\xA4", "A")));
  // Only the first colon splits; the second is read as an output character.
  EXPECT_THAT(raw("a:b:c"), ElementsAre(P("a", "b"), P("eps", ":"), P("eps", "c")));
}

TEST(ArcLineTest, ColonsThatDoNotSplit) {
  std::vector<std::string> parts;
  // split_up_down keeps escapes as written, and an escaped colon does not split.
  qor::afst::split_up_down(parts, "a\\:b", nullptr, transducer_escapable());
  EXPECT_THAT(parts, ElementsAre("a\\:b"));
  parts.clear();
  qor::afst::split_up_down(parts, "[a:b]:x", nullptr, transducer_escapable());
  EXPECT_THAT(parts, ElementsAre("[a:b]", "x"));
  parts.clear();
  // An escaped backslash at the end of a line, or before a multi-byte
  // character, is read whole.
  qor::afst::split_up_down(parts, "a\\\\", nullptr, transducer_escapable());
  EXPECT_THAT(parts, ElementsAre("a\\\\"));
  parts.clear();
  qor::afst::split_up_down(parts, "\\\xC3\xA4:x", nullptr, transducer_escapable());
  EXPECT_THAT(parts, ElementsAre("\\\xC3\xA4", "x"));
}

TEST(ArcLineTest, InvalidEscapesAreCollected) {
  ErrorCode error;
  // The invalid escape keeps its character as a literal, sets code 1 and parsing goes on.
  SymbolPairs const pairs = qor::afst::parseline_raw("a\\qb", transducer_escapable(), error);
  EXPECT_THAT(pairs, ElementsAre(P("a", "in"), P("q", "in"), P("b", "in")));
  EXPECT_EQ(error.code, 1);
  EXPECT_THAT(error.message, HasSubstr("Invalid escaped character"));
  ErrorCode digits;
  EXPECT_ANY_THROW(qor::afst::parseline_raw("\\u12", transducer_escapable(), digits));
}

TEST(ArcLineTest, RegexForm) {
  // In regex form brackets and closures become "format" pairs, and a closure is joined to its ")".
  EXPECT_THAT(regex("(a|b)+c"), ElementsAre(P("(", "format"), P("a", "in"), P("|", "format"),
                                            P("b", "in"), P(")+", "format"), P("c", "in")));
  EXPECT_THAT(regex("a.\\.[:digit:]"),
              ElementsAre(P("a", "in"), P("??", "in"), P(".", "in"), P(":digit:", "in")));
  EXPECT_THAT(regex("(ab){2,3}:xy"), ElementsAre(P("(", "format"), P("a", "x"), P("b", "y"),
                                                 P("){2,3}", "format")));
  // Outputs pair only with symbols that read input, so "x" goes to a and "+T" to b.
  EXPECT_THAT(regex("(a)b:x[+T]"),
              ElementsAre(P("(", "format"), P("a", "x"), P(")", "format"), P("b", "+T")));
  testing::internal::CaptureStderr();
  // An unmatched ")" gives no pairs and prints the line to stderr.
  EXPECT_TRUE(regex("a)").empty());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error missing open bracket in FST push [a)]\n");
}

TEST(ArcLineTest, ClosureStrings) {
  struct Case {
    std::string text;  // begins with the ")"
    bool taken;
    std::string closure;
    size_t position;  // after the call
  };
  // "){2" without "}" still counts as a closure and runs to the end, leaving position 3.
  Case const cases[] = {{")*x", true, ")*", 2},        {"){2,3}x", true, "){2,3}", 6},
                        {"){2", true, "){2", 3},        {")x", false, ")", 2},
                        {")", false, ")", 1}};
  for (Case const& c : cases) {
    std::string text = c.text;
    std::string::iterator group_end = text.begin();
    std::string::iterator position = text.begin() + 1;
    std::string closure;
    EXPECT_EQ(qor::afst::get_closure_string(group_end, position, text.end(), closure), c.taken)
        << c.text;
    EXPECT_EQ(closure, c.closure) << c.text;
    EXPECT_EQ(static_cast<size_t>(position - text.begin()), c.position) << c.text;
  }
}

// What a builder accepts after push_arcs_line, as "input:output" paths.
Strings pushed(const std::string& line, int expected_result = 0) {
  Builder builder;
  builder.open_rule();
  // Lines starting "regex:" are read in regex form; 0 means the line was pushed.
  EXPECT_EQ(qor::afst::push_arcs_line(builder, line), expected_result) << line;
  builder.close_rule();
  return zentak_test::transductions_up_to(*builder.build(true), 8);
}

TEST(ArcLineTest, PushArcsLine) {
  EXPECT_EQ(pushed("ab:xyz"), Strings({"ab:xyz"}));
  // A regex line without outputs gives "in" for each character read.
  EXPECT_EQ(pushed("regex:(a|b)c"), Strings({"ac:inin", "bc:inin"}));
  EXPECT_EQ(pushed("regex:(a){2}"), Strings({"aa:inin"}));
  // A ")" without "(" pushes nothing; a count without "}" closes nothing.
  EXPECT_EQ(pushed("regex:a)"), Strings({":"}));
  Builder builder;
  // An empty line returns 1, even before a rule is opened.
  EXPECT_EQ(qor::afst::push_arcs_line(builder, ""), 1);
  builder.open_rule();
  EXPECT_EQ(qor::afst::push_arcs_line(builder, "regex:(ab){2"), 0);
  testing::internal::CaptureStderr();
  // An unknown format symbol stops the push with -2 and a message on stderr.
  EXPECT_EQ(qor::afst::push_arc_pairs(builder, {{"a", "b"}, {"%", "format"}, {"c", "d"}}), -2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "unknown format string.\n");
}

}  // namespace
