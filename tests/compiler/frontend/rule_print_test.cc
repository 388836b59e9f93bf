/*
 * make_id builds a compact identity string for a token, rule, concept or capture, while
 * print_zek_token and ast_print write a display close to the rule language. In the identity each
 * double quote becomes l and each single quote becomes s: the literal it's, displayed as "it's",
 * has the id litssl. Properties come sorted and joined with ";". The identity keeps a token's
 * length, while the display omits it. A rule's repetition suffixes, anchor markers and line leave
 * its identity unchanged. An operator value that names nothing throws qor::Exception after the
 * text already written.
 */
#include "compiler/frontend/rule_print.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "support/ast_builder.h"

namespace {

using namespace zentak_test;  // NOLINT: the builder functions
using qor::compiler::ast_print;
using qor::compiler::make_id;
using qor::compiler::operator<<;
using qor::compiler::print_zek_token;
using RuleOperator = ast::RuleOperator;

std::string display(ast::RuleToken const& token) {
  std::ostringstream out;
  print_zek_token(out, token);
  return out.str();
}

std::string display(ast::Rule const& rule) {
  std::ostringstream out;
  ast_print(out, rule);
  return out.str();
}

TEST(RulePrintTest, TokenForms) {
  struct Case {
    char const* what;
    ast::RuleToken token;
    char const* id;
    char const* shown;
  };
  // Each row gives one token's identity and display. Properties come before components in both
  // forms, each sorted. An empty token has an empty id and shows as <>, as does a token with only
  // a length.
  std::vector<Case> const cases = {
      {"literal", tok().lit("New"), "lNewl", "\"New\""},
      {"stem and pos", tok().stem_("be").pos_("Verb"), "sbes,Verb", "'be',Verb"},
      {"length only", tok().len(2, 5), "len(2,5)", "<>"},
      {"open length", tok().len(2).lit("a"), "len(2),lal", "\"a\""},
      {"properties sorted", tok().prop("b").prop("a"), "a;b", "+a,+b"},
      {"quote inside literal", tok().lit("it's"), "litssl", "\"it's\""},
      {"h-text", tok().head_("x"), "hsxs", "h'x'"},
      {"properties then c-texts", tok().prop("country").prop("city").comp("y").comp("x"),
       "city;country,csxs;csys", "+city,+country,c'x';c'y'"},
      {"any token", tok(), "", "<>"},
      {"everything", tok().len(1, 2).lit("a").stem_("b").pos_("N").prop("p").comp("c").head_("h"),
       "len(1,2),lal,sbs,N,p,cscs,hshs", "\"a\",'b',N,+p,c'c',h'h'"},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(make_id(c.token), c.id) << c.what;
    EXPECT_EQ(display(c.token), c.shown) << c.what;
  }
}

TEST(RulePrintTest, RuleForms) {
  // A group with closure "2,3": the id writes the closure in square brackets, the display in
  // braces.
  auto const three = grp({tok("a")}, "2,3");
  struct Case {
    char const* what;
    ast::Rule rule;
    char const* id;
    char const* shown;
  };
  // Operators are written as .., |, %, %%, %%%, .? and ... in both forms, while none becomes >> in
  // the id and only a blank in the display. A concept's elements go in square brackets, and a
  // nested capture shows its name after its body.
  std::vector<Case> const cases = {
      {"token and concept", rule(cap({tok("the"), con("City")}, "Place"), 1),
       "rule:Place{lthelCity}", "{ \"the\" City  }= Place "},
      {"empty", rule(cap({}, "X"), 1), "rule:X{}", "{ }= X "},
      {"counted group", rule(cap({three}, "X"), 1), "rule:X{(lal)[2,3]}",
       "{ ( \"a\" ){2,3} }= X "},
      {"negated group", rule(cap({grp({tok("a")}, "+", true)}, "X"), 1), "rule:X{!(lal)+}",
       "{ !( \"a\" )+ }= X "},
      {"operator 0", rule(cap({tok("a"), op(RuleOperator::none), tok("b")}, "X"), 1),
       "rule:X{lal>>lbl}", "{ \"a\"  \"b\" }= X "},
      {"every operator",
       rule(cap({tok("a"), op(RuleOperator::gap), tok("b"), op(RuleOperator::alternative),
                 tok("c"), op(RuleOperator::adjacent), tok("d"), op(RuleOperator::shortest),
                 tok("e"), op(RuleOperator::longest), tok("f"), op(RuleOperator::gap_shortest),
                 tok("g"), op(RuleOperator::any_gap), tok("h")},
                "X"),
            1),
       "rule:X{lal..lbl|lcl%ldl%%lel%%%lfl.?lgl...lhl}",
       "{ \"a\" .. \"b\" | \"c\" % \"d\" %% \"e\" %%% \"f\" .? \"g\" ... \"h\" }= X "},
      {"nested concept, capture and attributes",
       rule(cap({con("City", {tok("b")}), cap({tok().prop("p")}, "In")}, "X"), 1),
       "rule:X{City[lbl]In{p}}", "{ City[ \"b\" ] { +p }= In }= X "},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(make_id(c.rule), c.id) << c.what;
    EXPECT_EQ(display(c.rule), c.shown) << c.what;
  }
}

TEST(RulePrintTest, AttributesInBothForms) {
  auto body = cap({con("City")}, "Place");
  // Attributes are joined with ";" in the id and with "," in the display, and values follow the
  // quote rule: "v" becomes lvl and 'c' becomes scs.
  body.target = ast::AssignCaptureGroup("Place", {{"k", "\"v\""}, {"n", "1"}});
  auto& city = boost::get<ast::RuleConcept>(body.elements[0]);
  city.attributes = {{"kind", "'c'"}};
  auto const r = rule(body, 1);
  EXPECT_EQ(make_id(r), "rule:Place@(k=lvl;n=1){City@(kind=scs)}");
  EXPECT_EQ(display(r), "{ City@(kind='c')  }= Place@(k=\"v\",n=1) ");
  // A concept or capture on its own gives only its name, without attributes or elements.
  EXPECT_EQ(make_id(city), "City");
  EXPECT_EQ(make_id(body), "Place");
}

TEST(RulePrintTest, SuffixesAndAnchorsDoNotChangeIdentity) {
  auto anchored = con("City", {tok("a")});
  anchored.leading_marker = std::string("*");
  anchored.trailing_marker = std::string("*");
  // The two rules differ in line (1 and 2), in the + suffix and in the * markers, yet share one
  // id.
  EXPECT_EQ(make_id(rule(cap({tok().lit("a").rep("+"), anchored}, "X"), 1)),
            make_id(rule(cap({tok("a"), con("City", {tok("a")})}, "X"), 2)));
  EXPECT_EQ(make_id(tok().lit("a").rep("*")), make_id(tok("a")));
}

// 9 is a value of the type (its underlying type is fixed) that names no
// operator.
TEST(RulePrintTest, InvalidOperatorThrowsAfterWhatWasWritten) {
  auto const bad = rule(cap({tok("a"), op(static_cast<RuleOperator::Type>(9)), tok("b")}, "X"), 1);
  // Both the stream operator and ast_print write the tokens before the bad operator and then
  // throw, leaving that partial text in the stream.
  for (bool identity : {true, false}) {
    std::ostringstream out;
    try {
      if (identity) {
        out << bad;
      } else {
        ast_print(out, bad);
      }
      ADD_FAILURE() << "no exception";
    } catch (qor::Exception const& e) {
      // The message ends with the operator's number in square brackets.
      EXPECT_STREQ(e.what(), "Duriviroz Parser: invalid operator.[9]");
    }
    // The stream operator starts with rule:X{ and writes the literal with its quotes, not in the
    // l…l form of make_id.
    EXPECT_EQ(out.str(), identity ? "rule:X{\"a\"" : "{ \"a\" ");
  }
  // make_id throws for the same rule as well.
  EXPECT_THROW(make_id(bad), qor::Exception);
}

}  // namespace
