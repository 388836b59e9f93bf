#include "compiler/frontend/closure_check.h"

#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/frontend/grammar_context.h"
#include "support/compiler_blackboard.h"
#include "support/diagnostic_lines.h"

namespace {

namespace action = qor::compiler::parser::action;
using qor::compiler::ParseException;
using qor::compiler::SourceIterator;
using qor::compiler::SourceRange;
using Lines = std::vector<std::string>;
using zentak_test::BoundBlackboard;
using zentak_test::diagnostic_lines;

static_assert(std::is_base_of<std::exception, ParseException>::value, "");

// Each closure sits on line 2 of its source, which the thread parses.
struct Source {
  explicit Source(std::string closure) : text("x\n" + closure) {}
  SourceRange range() const {
    auto& context = qor::compiler::get_ctx();
    // Rebinds the thread's context to the start of this text while keeping its blackboard, so
    // positions in the returned range are counted from here. range() must therefore be called
    // before each check.
    context.reset(SourceIterator(text.begin()), context.blackboard, nullptr);
    SourceIterator first(text.begin());
    std::advance(first, 2);
    return SourceRange(first, SourceIterator(text.end()));
  }
  std::string const text;
};

// Each record quotes the closure trimmed of outer spaces, so " {1, 2} " appears as "{1, 2}". Inner
// spaces are not trimmed, so " 2" is not an unsigned int. 12345678901 is too large for an unsigned
// int.
TEST(ClosureCheckTest, BadNumbersAreFiledAndEndTheParse) {
  struct Case {
    std::string closure;
    bool length;
    std::string message;
  };
  for (Case const& c : std::vector<Case>{
           {"{2,1}", false, "left is bigger than the right value. [{2,1}]"},
           {"length(0,3)", true, "left must be > 0. [length(0,3)]"},
           {"{-1,2}", false, "left must be >= 0. [{-1,2}]"},
           {"{12345678901}", false, "not an unsigned int. [{12345678901}]"},
           {" {1, 2} ", false, "not an unsigned int. [{1, 2}]"},
           {"{1,x}", false, "not an unsigned int. [{1,x}]"},
           {"length(a)", true, "not an unsigned int. [length(a)]"},
       }) {
    // A fresh BoundBlackboard per case keeps each case's store down to its own single record.
    BoundBlackboard const bound;
    Source const source(c.closure);
    if (c.length) {
      EXPECT_THROW(action::check_length_closure_value_location(source.range()), ParseException);
    } else {
      EXPECT_THROW(action::check_closure_value_location(source.range()), ParseException);
    }
    EXPECT_EQ(diagnostic_lines(bound), (Lines{"0 2,1 0 Invalid closure value: " + c.message}))
        << c.closure;
  }
}

TEST(ClosureCheckTest, GoodClosuresPass) {
  BoundBlackboard const bound;
  // Surrounding whitespace is accepted, and so is an open upper bound such as "{3,}" or
  // "length(2,)".
  for (std::string closure : {"{1,1}", "{0,3}", "{0}", "*", "+", "?", " {2} ", "{3,}"}) {
    EXPECT_TRUE(action::check_closure_value_location(Source(closure).range())) << closure;
  }
  for (std::string length : {"length(0)", "length(2,)", "length(1,4)", "\tlength(3) "}) {
    EXPECT_TRUE(action::check_length_closure_value_location(Source(length).range())) << length;
  }
  EXPECT_TRUE(diagnostic_lines(bound).empty());
}

TEST(ClosureCheckTest, WrongNumberOfPiecesAnswersFalse) {
  BoundBlackboard const bound;
  Source const source("{1,2,3}");
  // Calling check_range directly with three pieces files the record and answers false without
  // throwing.
  EXPECT_FALSE(action::check_range({"1", "2", "3"}, "{1,2,3}", source.range(), true));
  EXPECT_FALSE(action::check_length_closure_value_location(Source("length(1,2,3)").range()));
  // "{}" files the same range record, yet the location check still answers true; it is the third
  // expected line.
  EXPECT_TRUE(action::check_closure_value_location(Source("{}").range()));
  EXPECT_EQ(diagnostic_lines(bound), (Lines{"0 2,1 0 Invalid iterator type or range.",
                                            "0 2,1 0 Invalid iterator type or range.",
                                            "0 2,1 0 Invalid iterator type or range."}));
}

TEST(ClosureCheckTest, ClosureValueIsTrimmedInPlace) {
  // The explicit length keeps the leading NUL. Trimming drops the NUL, space, CR and LF and writes
  // the result back into the argument as well as returning it.
  std::string closure = std::string("\0 {1,2}\r\n", 9);
  EXPECT_EQ(action::check_closure_value(closure), "{1,2}");
  EXPECT_EQ(closure, "{1,2}");
}

}  // namespace
