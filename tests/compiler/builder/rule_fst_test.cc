/*
 * Checks the label networks that push_ast_rule makes from rule trees. Generated runs the steps the
 * comment above it lists, using a RuleIdDouble for the ids, then reads back the label paths and
 * the input symbol table. Paths are compared as sets of label texts up to a bound on arcs, so
 * state numbering does not matter. The tests cover each kind of rule element, the attribute
 * symbols after a capture end, the shortest-gap marker, the match with the geo.dom fixture, and
 * the failures on a bad operator or on an id too large for a label.
 */
#include "compiler/builder/rule_fst.h"

#include <fst/symbol-table.h>
#include <fst/vector-fst.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "afst/builder.h"
#include "compiler/builder/label_replacement.h"
#include "compiler/builder/multi_tokens.h"
#include "compiler/builder/rule_ids.h"
#include "format/domain_file_keys.h"
#include "foundation/exception.h"
#include "support/ast_builder.h"
#include "support/domfix/domain_layout.h"
#include "support/domfix/net_text.h"
#include "support/rule_id_double.h"

namespace {

using namespace zentak_test;  // NOLINT: the builder functions
using qor::compiler::detail::is_any_token;
using qor::compiler::detail::push_ast_rule;
using Paths = std::set<std::string>;
using Op = ast::RuleOperator;

// A rule's network as the result store makes it: words split, ids
// collected and written, generated and replaced.
struct Generated {
  // Kept beside net so that the network push_ast_rule returned by reference for this builder stays
  // reachable.
  std::shared_ptr<qor::afst::Builder> builder = std::make_shared<qor::afst::Builder>();
  fst::StdVectorFst* net = nullptr;

  // The order is needed: multi-word literals are split first so each word is its own token, ids
  // are collected before they are assigned, and labels are replaced only after the network is
  // pushed. r is changed in place.
  Generated(ast::Rule& r, RuleIdDouble& ids) {
    qor::compiler::detail::expand_multi_tokens(r);
    qor::compiler::collect_ids(ids, r);
    qor::compiler::assign_ids(ids, r);
    net = &push_ast_rule(builder, r);
    qor::compiler::replace_rule_ids(*net);
  }

  // label_paths lists paths of at most max_arcs labels, which keeps loops finite: for
  // tok().rep("+") with a bound of 5, the longest path is cap:1 any any any capend:1.
  Paths paths(std::size_t max_arcs = 12) const { return domfix::label_paths(*net, max_arcs); }

  // Symbol texts in table order, starting with eps and EPS.
  std::vector<std::string> input_symbols() const {
    std::vector<std::string> texts;
    for (auto const& symbol : *net->InputSymbols()) texts.push_back(symbol.Symbol());
    return texts;
  }
};

// A fresh RuleIdDouble on each call restarts the numbering, so every case sees capture X as 1 and
// its first token as 1.
Paths paths_of(ast::RuleElements body, std::size_t max_arcs = 12) {
  RuleIdDouble ids;
  ast::Rule r = rule(cap(std::move(body), "X"), 1);
  return Generated(r, ids).paths(max_arcs);
}

// Capture X is 1; tokens a, b, c are 1, 2, 3 in order of appearance.
TEST(RuleFstTest, ElementPaths) {
  ast::RuleToken const a = tok("a"), b = tok("b"), c = tok("c");
  struct Case {
    char const* what;
    ast::RuleElements body;
    std::size_t max_arcs;
    Paths expected;
  };
  // Extra spaces in a literal are ignored, and properties come out sorted (b, a gives prop:a
  // prop:b). A property alone still gets token id 1, and concept City is 2 because X took 1. A
  // negated group gives one negstart…negend path and one negcont path.
  std::vector<Case> const cases = {
      {"token", {a}, 12, {"cap:1 tk:1 capend:1"}},
      {"two words", {tok(" a  b ")}, 12, {"cap:1 tk:1 tk:2 capend:1"}},
      {"optional token", {tok().lit("a").rep("?"), b}, 12,
       {"cap:1 tk:1 tk:2 capend:1", "cap:1 tk:2 capend:1"}},
      {"any token +", {tok().rep("+")}, 5,
       {"cap:1 any capend:1", "cap:1 any any capend:1", "cap:1 any any any capend:1"}},
      {"properties in order", {tok().lit("a").prop("b").prop("a")}, 12,
       {"cap:1 tk:1 prop:a prop:b capend:1"}},
      {"a property alone is a token", {tok().prop("nf")}, 12, {"cap:1 tk:1 prop:nf capend:1"}},
      {"..", {a, op(Op::gap), b}, 12, {"cap:1 tk:1 short tk:2 capend:1"}},
      {"...", {a, op(Op::any_gap), b}, 6,
       {"cap:1 tk:1 tk:2 capend:1", "cap:1 tk:1 any tk:2 capend:1",
        "cap:1 tk:1 any any tk:2 capend:1"}},
      {"|", {grp({a, op(Op::alternative), b})}, 12,
       {"cap:1 tk:1 capend:1", "cap:1 tk:2 capend:1"}},
      {"%", {grp({a, op(Op::adjacent), b})}, 12,
       {"cap:1 tk:1 tk:2 capend:1", "cap:1 tk:2 tk:1 capend:1"}},
      {"%%", {grp({a, op(Op::shortest), b})}, 12,
       {"cap:1 tk:1 short tk:2 capend:1", "cap:1 tk:2 short tk:1 capend:1"}},
      {"%%%", {grp({a, op(Op::longest), b})}, 5,
       {"cap:1 tk:1 tk:2 capend:1", "cap:1 tk:2 tk:1 capend:1", "cap:1 tk:1 any tk:2 capend:1",
        "cap:1 tk:2 any tk:1 capend:1"}},
      {"counted group", {grp({a}, "2,3")}, 12,
       {"cap:1 tk:1 tk:1 capend:1", "cap:1 tk:1 tk:1 tk:1 capend:1"}},
      {"operator none", {a, op(Op::none), b}, 12, {"cap:1 tk:1 tk:2 capend:1"}},
      {"concept", {con("City")}, 12, {"cap:1 cn:2 capend:1"}},
      {"attribute test", {tested(con("City"), {{"k", "v"}, {"j", "\"w\""}})}, 12,
       {"cap:1 cn:2 att:@k=v;j=\"w\" capend:1"}},
      {"inner pattern", {con("City", {a})}, 6,
       {"cap:1 cb:2 tk:1 ce:2 capend:1", "cap:1 cb:2 any tk:1 ce:2 capend:1",
        "cap:1 cb:2 tk:1 any ce:2 capend:1"}},
      {"anchored at the begin", {anchored(con("City", {a}), true, false)}, 6,
       {"cap:1 cb:2 tk:1 ce:2 capend:1", "cap:1 cb:2 tk:1 any ce:2 capend:1"}},
      {"anchored at both ends", {anchored(con("City", {a}), true, true)}, 12,
       {"cap:1 cb:2 tk:1 ce:2 capend:1"}},
      {"negated group", {grp({a}, true), b}, 12,
       {"cap:1 neg negstart tk:1 negend tk:2 capend:1", "cap:1 neg negcont tk:2 capend:1"}},
      {"nested capture", {a, cap({b}, "Y")}, 12, {"cap:1 tk:1 cap:2 tk:2 capend:2 capend:1"}},
  };
  // Path sets are compared, so the order of paths does not matter.
  for (auto const& c : cases) EXPECT_EQ(paths_of(c.body, c.max_arcs), c.expected) << c.what;
}

TEST(RuleFstTest, TargetAttributesFollowTheCaptureEnd) {
  RuleIdDouble ids;
  ast::Rule r = rule(cap({tok("a")}, "X", {{"k", "v"}, {"kind", "\"city\""}}), 1);
  // The target's attributes become one sym: label after capend, with the pairs joined by ; in
  // their given order.
  EXPECT_EQ(Generated(r, ids).paths(), (Paths{"cap:1 tk:1 capend:1 sym:@k=v;kind=\"city\""}));
}

TEST(RuleFstTest, ShortestGapMarksTheInnermostCaptureOnce) {
  auto const shortest = op(Op::gap_shortest);
  RuleIdDouble ids;
  ast::Rule twice = rule(cap({tok("a"), shortest, tok("b"), shortest, tok("c")}, "X"), 1);
  // Two shortest gaps still add a single match="shortest" pair, and it is written into the tree's
  // target as well as into the network.
  EXPECT_EQ(Generated(twice, ids).paths(),
            (Paths{"cap:1 tk:1 short tk:2 short tk:3 capend:1 sym:@match=\"shortest\""}));
  EXPECT_EQ(twice.body.target.attributes(), (qor::AttributeList{{"match", "\"shortest\""}}));

  // Inside a group of a nested capture: the nested capture gets the pair.
  ast::Rule nested =
      rule(cap({tok("a"), cap({grp({tok("b"), shortest, tok("c")})}, "Y", {{"k", "v"}})}, "X"), 2);
  // In a nested capture, the pair goes to Y after its own k=v, and X gets none.
  EXPECT_EQ(Generated(nested, ids).paths(),
            (Paths{"cap:1 tk:1 cap:2 tk:2 short tk:3 capend:2 sym:@k=v;match=\"shortest\" "
                   "capend:1"}));
  EXPECT_TRUE(nested.body.target.attributes().empty());
  EXPECT_EQ(boost::get<ast::RuleCapture>(nested.body.elements[1]).target.attributes(),
            (qor::AttributeList{{"k", "v"}, {"match", "\"shortest\""}}));
}

// The input table: "eps", "EPS", then the label texts in order of first
// push; the texts of replaced labels stay.
TEST(RuleFstTest, InputSymbolsInPushOrder) {
  RuleIdDouble ids;
  ast::Rule r = rule(cap({tok().lit("a").prop("b").prop("a"), tested(con("City"), {{"k", "v"}}),
                          tok("a")},
                         "X", {{"x", "y"}}),
                     1);
  // A token with properties and the plain literal a are different tokens, 1 and 2. The properties
  // and the attribute test keep their text after the number, and the target's @x=y comes last with
  // no number.
  EXPECT_EQ(Generated(r, ids).input_symbols(),
            (std::vector<std::string>{"eps", "EPS", "0x60000001", "0x10000001", "0xa0000000+a",
                                      "0xa0000000+b", "0x20000002", "0x50000000@k=v",
                                      "0x10000002", "0x70000001", "@x=y"}));
}

// `grammar { { "New York" } = City }` gives the network that domfix writes
// for geo.dom (City 4 after three concepts of an earlier build).
TEST(RuleFstTest, NewYorkAsInGeoDom) {
  RuleIdDouble ids;
  // Three concepts preloaded as if from an earlier build make City 4.
  ids.concepts = {{"Country", 1}, {"Region", 2}, {"State", 3}};
  ast::Rule r = rule(cap({tok("New York")}, "City"), 1);
  Generated const generated(r, ids);
  auto const expected = domfix::network(domfix::new_york_rule().network);
  EXPECT_EQ(generated.paths(), domfix::label_paths(*expected, 12));
  std::vector<std::string> texts;
  for (auto const& symbol : *expected->InputSymbols()) texts.push_back(symbol.Symbol());
  EXPECT_EQ(generated.input_symbols(), texts);
  // Every arc's output label must be 0, because the labels are carried on the input side only.
  for (int i = 0; i < generated.net->NumStates(); ++i) {
    for (fst::ArcIterator<fst::StdVectorFst> arc(*generated.net, i); !arc.Done(); arc.Next()) {
      EXPECT_EQ(arc.Value().olabel, 0);
    }
  }
  // The key made from the fixture's id must equal the fixture's rule key.
  EXPECT_EQ(qor::compiler::detail::get_rule_uuid(qor::compiler::domain_file::kRulePrefix,
                                                 domfix::new_york_rule().id()),
            domfix::new_york_rule().rule_key());
}

TEST(RuleFstTest, InvalidOperator) {
  auto builder = std::make_shared<qor::afst::Builder>();
  // An operator value of 9 is rejected with that number in brackets.
  ast::Rule r = rule(cap({tok("a"), op(static_cast<Op::Type>(9)), tok("b")}, "X"), 1);
  try {
    push_ast_rule(builder, r);
    FAIL() << "no exception";
  } catch (qor::Exception const& e) {
    EXPECT_STREQ(e.what(), "Duriviroz Parser: invalid operator.[9]");
  }
}

// Ids written into the tree by other means are checked too.
TEST(RuleFstTest, IdBeyondTheLabelEncoding) {
  auto builder = std::make_shared<qor::afst::Builder>();
  ast::RuleToken token = tok("a");
  // The id is set directly, skipping collect and assign, and 0x1000000 must be refused by
  // push_ast_rule itself.
  token.id = 0x1000000;
  ast::Rule r = rule(cap({token}, "X"), 1);
  EXPECT_THROW(push_ast_rule(builder, r), qor::FatalException);
}

TEST(RuleFstTest, IsAnyToken) {
  // A token with no constraint is an any token, whatever its repetition or id; any one of literal,
  // stem, pos, property, component, head or length makes it not one, and make_id names the failing
  // case.
  EXPECT_TRUE(is_any_token(tok()));
  EXPECT_TRUE(is_any_token(tok().rep("+")));
  ast::RuleToken numbered = tok();
  numbered.id = 7;
  EXPECT_TRUE(is_any_token(numbered));
  for (ast::RuleToken const& constrained :
       {tok().lit("a"), tok().stem_("a"), tok().pos_("Nn"), tok().prop("nf"), tok().comp("a"),
        tok().head_("a"), tok().len(2)}) {
    EXPECT_FALSE(is_any_token(constrained)) << qor::compiler::make_id(constrained);
  }
}

}  // namespace
