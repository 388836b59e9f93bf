/*
 * Tests check_for_warning on rules built with the AST builder. Three like tokens joined by one
 * operator inside a group draw the or-reduction advice (code 8), and a capture holding one bare
 * concept draws the mapping advice (code 4). Variants that break either shape draw nothing.
 * warnings_of runs each check on its own blackboard and flattens the filed records into "code
 * line:column message" strings, so each expectation compares a whole list. The last test shows
 * that clearing one code's bit in the mask drops only that code's records.
 */
#include "compiler/passes/rule_warnings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/frontend/results.h"
#include "support/ast_builder.h"
#include "support/compiler_blackboard.h"

namespace {

using namespace zentak_test;  // NOLINT: the builder functions
using qor::compiler::warnings::check_for_warning;
using RuleOperator = ast::RuleOperator;

// Each advice constant starts with a space because warnings_of puts the message directly after the
// column. This one goes with literal tokens, which are written in double quotes.
std::string const kLiteralOr =
    " Try reducing the or statement in the literal or stem. ex: \"(w1|w2|w3)\" instead of "
    "(\"w1\"|\"w2\"|\"w3\")";
// Same advice for stem tokens, whose example uses single quotes.
std::string const kStemOr =
    " Try reducing the or statement in the literal or stem. ex: '(w1|w2|w3)' instead of "
    "('w1'|'w2'|'w3')";
std::string const kMapping = " Use a 'on' statement:  'on City:{ map = [ Place ]};'";

// Code, line, column and message of every record filed for `rule`.
std::vector<std::string> warnings_of(ast::Rule const& rule, std::vector<std::string> ns = {},
                                     std::uint64_t mask = ~std::uint64_t{0}) {
  // A new blackboard on each call keeps the list to the records of this one check.
  BoundBlackboard const bound;
  // The default all-ones mask keeps every code. Passing ~8 clears only the bit of code 8.
  bound->code_mask = mask;
  check_for_warning(rule, ns);
  std::vector<std::string> result;
  auto const& sinks = bound->error_info->sinks;
  // Only records filed under "a.zek" are read; if that name has no entry the list is empty.
  auto const found = sinks.find("a.zek");
  if (found == sinks.end()) return result;
  for (auto const& record : found->second) {
    result.push_back(std::to_string(record.code) + " " + std::to_string(record.line) + ":" +
                     std::to_string(record.column) + record.message);
  }
  return result;
}

// Puts one operator between neighbouring items, so {a, b, c} becomes a op b op c. An empty or
// one-item list gets no operator.
ast::RuleElements alternatives(std::vector<ast::RuleElement> items, RuleOperator::Type type) {
  ast::RuleElements out;
  for (auto& item : items) {
    if (!out.empty()) out.push_back(op(type));
    out.push_back(std::move(item));
  }
  return out;
}

TEST(RuleWarningsTest, OrGroups) {
  auto const alt = RuleOperator::alternative;
  auto const in_rule = [](ast::RuleElements group) {
    return rule(cap({tok("x"), grp(std::move(group))}, "X"), 7);
  };
  EXPECT_EQ(warnings_of(in_rule(alternatives({tok("a"), tok("b"), tok("c")}, alt))),
            std::vector<std::string>{"8 7:0" + kLiteralOr});
  EXPECT_EQ(warnings_of(in_rule(alternatives(
                {tok().stem_("a"), tok().stem_("b"), tok().stem_("c")}, alt))),
            std::vector<std::string>{"8 7:0" + kStemOr});
  // A gap operator between the tokens draws the same literal advice as alternation.
  EXPECT_EQ(warnings_of(in_rule(alternatives({tok("a"), tok("b"), tok("c")}, RuleOperator::gap))),
            std::vector<std::string>{"8 7:0" + kLiteralOr});
  struct Quiet {
    char const* what;
    ast::RuleElements group;
  };
  // Each case breaks one condition of the advice: only two items, mixed literal and stem, a
  // property, a repeat suffix, no operators, or a concept among the tokens.
  std::vector<Quiet> const quiet = {
      {"two", alternatives({tok("a"), tok("b")}, alt)},
      {"literal and stem", alternatives({tok("a"), tok().stem_("b"), tok("c")}, alt)},
      {"property", alternatives({tok("a"), tok().lit("b").prop("p"), tok("c")}, alt)},
      {"suffix", alternatives({tok("a"), tok("b"), tok().lit("c").rep("+")}, alt)},
      {"no operators", {tok("a"), tok("b"), tok("c")}},
      {"concept between", alternatives({tok("a"), con("City"), tok("b"), tok("c")}, alt)},
  };
  for (auto const& q : quiet) {
    EXPECT_EQ(warnings_of(in_rule(q.group)), std::vector<std::string>{}) << q.what;
  }
}

TEST(RuleWarningsTest, Mapping) {
  auto const mapping = rule(cap({con("City")}, "Place"), 3);
  // A capture whose only element is concept City gives code 4 at the rule's line, column 0.
  EXPECT_EQ(warnings_of(mapping), std::vector<std::string>{"4 3:0" + kMapping});
  // The mapping is still reported when it sits inside a "$x" capture.
  EXPECT_EQ(warnings_of(rule(cap({cap({con("City")}, "Place")}, "$x"), 3)),
            std::vector<std::string>{"4 3:0" + kMapping});
  // Passing namespace "geo" silences the same mapping.
  EXPECT_EQ(warnings_of(mapping, {"geo"}), std::vector<std::string>{});
  // More than one element, a concept with its own children, or a nested capture under a plain name
  // all stop the advice.
  EXPECT_EQ(warnings_of(rule(cap({con("City"), con("Town")}, "Place"), 3)),
            std::vector<std::string>{});
  EXPECT_EQ(warnings_of(rule(cap({con("City"), tok("a")}, "Place"), 3)),
            std::vector<std::string>{});
  EXPECT_EQ(warnings_of(rule(cap({con("City", {tok("a")})}, "Place"), 3)),
            std::vector<std::string>{});
  EXPECT_EQ(warnings_of(rule(cap({cap({con("City")}, "In")}, "Place"), 3)),
            std::vector<std::string>{});
}

// A map gives every concept the new name as it is: the advice would find
// more, or drop attributes, where the rule tests or sets them.
TEST(RuleWarningsTest, NoMappingAdviceWhereAttributesTakePart) {
  qor::AttributeList const top{{"level", "\"top\""}};
  EXPECT_EQ(warnings_of(rule(cap({tested(con("Employment"), top)}, "Leader"), 3)),
            std::vector<std::string>{});
  EXPECT_EQ(warnings_of(rule(cap({con("City")}, "Place", {{"country", "\"uk\""}}), 3)),
            std::vector<std::string>{});
  EXPECT_EQ(warnings_of(rule(cap({cap({con("City")}, "Place", top)}, "$x"), 3)),
            std::vector<std::string>{});
}

// Builds a rule with both an or-group and a concept in one capture.
TEST(RuleWarningsTest, IgnoredCodeSilencesOnlyItsWarning) {
  auto const both = rule(
      cap({cap({grp(alternatives({tok("a"), tok("b"), tok("c")}, RuleOperator::alternative))},
               "$g"),
           con("City")},
          "Place"),
      2);
  // The group makes the rule more than a mapping.
  EXPECT_EQ(warnings_of(both, {}, ~std::uint64_t{8}), std::vector<std::string>{});
  // With every code kept there is exactly one record, the or-group one, since the group stops the
  // mapping advice.
  EXPECT_EQ(warnings_of(both).size(), 1u);
  auto const mapping = rule(cap({con("City")}, "Place"), 3);
  // Masking code 8 leaves the plain mapping's code 4 record in place.
  EXPECT_EQ(warnings_of(mapping, {}, ~std::uint64_t{8}),
            std::vector<std::string>{"4 3:0" + kMapping});
}

}  // namespace
