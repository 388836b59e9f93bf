/*
 * Checks that expand_multi_tokens splits, in place and in order, each token whose literal or stem
 * holds several space-separated words into one token per word. Bodies are built with the
 * syntax-tree helpers inside a capture named X, and each resulting token is read back as make_id
 * plus its closure suffix. The second test shows the split reaching tokens inside nested captures,
 * groups and concepts.
 */
#include "compiler/builder/multi_tokens.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/frontend/rule_print.h"
#include "support/ast_builder.h"

namespace {

using namespace zentak_test;  // NOLINT: the builder functions
using qor::compiler::detail::expand_multi_tokens;

// The identity forms of the tokens of a list, with each token's suffix.
std::vector<std::string> tokens(ast::RuleElements const& list) {
  std::vector<std::string> out;
  for (auto const& element : list) {
    // boost::get throws on an element that is not a RuleToken, so this helper only reads lists
    // that the expansion leaves holding tokens alone.
    auto const& token = boost::get<ast::RuleToken>(element);
    out.push_back(qor::compiler::make_id(token) + token.closure);
  }
  return out;
}

TEST(MultiTokensTest, SplitsLiteralsThenStems) {
  struct Case {
    char const* what;
    ast::RuleElements body;
    std::vector<std::string> expected;
  };
  // Traced: " New  York " yields lNewl and lYorkl, as empty pieces from doubled or edge spaces are
  // dropped, while "   " holds no word and stays one unchanged token.
  std::vector<Case> const cases = {
      {"one word", {tok("New")}, {"lNewl"}},
      {"two words", {tok("New York"), tok("x")}, {"lNewl", "lYorkl", "lxl"}},
      {"doubled and edge spaces", {tok(" New  York ")}, {"lNewl", "lYorkl"}},
      {"edge spaces of one word", {tok(" New ")}, {"lNewl"}},
      {"spaces only stay", {tok("   ")}, {"l   l"}},
      {"copies keep suffix and constraints",
       {tok().lit("a b").prop("nf").pos_("Nn").rep("+")},
       {"lal,Nn,nf+", "lbl,Nn,nf+"}},
      {"the stem without a spaced literal", {tok().stem_("be at")}, {"sbes", "sats"}},
      {"a spaced literal copies the stem whole",
       {tok().lit("a b").stem_("c d")},
       {"lal,sc ds", "lbl,sc ds"}},
  };
  for (auto const& c : cases) {
    ast::Rule r = rule(cap(c.body, "X"), 1);
    expand_multi_tokens(r);
    EXPECT_EQ(tokens(r.body.elements), c.expected) << c.what;
  }
}

TEST(MultiTokensTest, NestedLists) {
  ast::Rule r =
      rule(cap({cap({tok("a b")}, "C"), grp({tok("c d")}, "?"), con("City", {tok("e f")})}, "X"),
           1);
  expand_multi_tokens(r);
  auto const& body = r.body.elements;
  EXPECT_EQ(tokens(boost::get<ast::RuleCapture>(body[0]).elements),
            (std::vector<std::string>{"lal", "lbl"}));
  EXPECT_EQ(tokens(boost::get<ast::RuleGroup>(body[1]).elements),
            (std::vector<std::string>{"lcl", "ldl"}));
  EXPECT_EQ(tokens(boost::get<ast::RuleConcept>(body[2]).elements),
            (std::vector<std::string>{"lel", "lfl"}));
}

}  // namespace
