/*
 * Tests the matcher choice for a rule: rule_specialization_type returns 1 or 2 depending on the
 * rule's elements, specialization_type_name maps those numbers to names, and
 * specialization::collect_ids flattens a rule's element ids into one list. Each case body is
 * wrapped in a capture named X, so a capture always surrounds it.
 */
#include "compiler/builder/rule_matcher_type.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/ast_builder.h"

namespace {

using namespace zentak_test;  // NOLINT: the builder functions
using namespace qor::compiler::rule::specialization;  // NOLINT
using RuleOperator = ast::RuleOperator;

TEST(RuleMatcherTypeTest, Types) {
  auto const dots = op(RuleOperator::gap);
  struct Case {
    char const* what;
    ast::RuleElements body;
    std::uint64_t type;
  };
  // Type 2 covers plain sequences of tokens, concepts and captures, a gap followed by a token, and
  // operator none. Any repeat suffix, group, other operator, nested concept pattern, or a gap
  // reaching a capture with no token in between gives 1.
  std::vector<Case> const cases = {
      {"empty", {}, 2},
      {"token and concept", {tok("a"), con("City")}, 2},
      {"inside a capture", {cap({tok("a"), con("City")}, "C")}, 2},
      {"gap between tokens", {tok("a"), dots, tok("b")}, 2},
      {"gap then capture", {tok("a"), dots, cap({tok("b")}, "C")}, 1},
      {"gap, token, capture", {tok("a"), dots, tok("b"), cap({tok("c")}, "C")}, 2},
      {"gap ends inside a capture", {cap({tok("a"), dots}, "C"), cap({tok("b")}, "D")}, 1},
      {"suffix +", {tok().lit("a").rep("+")}, 1},
      {"suffix *", {tok().lit("a").rep("*")}, 1},
      {"suffix ?", {tok().lit("a").rep("?")}, 1},
      {"counted", {tok().lit("a").rep("2,3")}, 1},
      {"suffix inside a capture", {cap({tok().lit("a").rep("+")}, "C")}, 1},
      {"group", {grp({tok("a")})}, 1},
      {"negated group", {grp({tok("a")}, true)}, 1},
      {"or", {tok("a"), op(RuleOperator::alternative), tok("b")}, 1},
      {"%", {tok("a"), op(RuleOperator::adjacent), tok("b")}, 1},
      {"%%", {tok("a"), op(RuleOperator::shortest), tok("b")}, 1},
      {"%%%", {tok("a"), op(RuleOperator::longest), tok("b")}, 1},
      {".?", {tok("a"), op(RuleOperator::gap_shortest), tok("b")}, 1},
      {"...", {tok("a"), op(RuleOperator::any_gap), tok("b")}, 1},
      {"operator none", {tok("a"), op(RuleOperator::none), tok("b")}, 2},
      {"nested concept", {con("City", {tok("a")})}, 1},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(rule_specialization_type(rule(cap(c.body, "X"), 1)), c.type) << c.what;
  }
}

TEST(RuleMatcherTypeTest, TypeNames) {
  EXPECT_EQ(specialization_type_name(1), "FSM");
  EXPECT_EQ(specialization_type_name(2), "FWRD");
  // Only 1 and 2 have names; 0, 3 and the largest 64-bit value all give an empty string.
  EXPECT_EQ(specialization_type_name(0), "");
  EXPECT_EQ(specialization_type_name(3), "");
  EXPECT_EQ(specialization_type_name(~0ull), "");
}

TEST(RuleMatcherTypeTest, CollectIds) {
  ast::RuleToken a = tok("a");
  a.id = 0x10000001;
  ast::RuleToken b = tok("b");
  b.id = 0x10000002;
  auto city = con("City", {b});
  city.id = 0x20000007;
  // Qualified: the rule-id collector of the same name shares this test's
  // unity unit.
  auto const result = qor::compiler::rule::specialization::collect_ids(
      rule(cap({a, op(RuleOperator::gap), city}, "X"), 1));
  // Ids come in walk order: a, then the gap operator as 0x80000000, then the City concept ahead of
  // the b token nested inside it.
  EXPECT_EQ(result.first,
            (std::vector<std::uint32_t>{0x10000001, 0x80000000, 0x20000007, 0x10000002}));
  // The second member stays empty for this rule.
  EXPECT_EQ(result.second, "");
}

}  // namespace
