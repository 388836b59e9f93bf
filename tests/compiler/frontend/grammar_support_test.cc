/*
 * Tests the shared grammar pieces. These are the skipper, the expectation fail handler and its
 * messages, the success handlers that record where a node starts, and the fusion adaptations of
 * two AST nodes. Rules are run through the harness, which returns the match, the stop offset, the
 * attribute and the filed diagnostics. The message map belongs to each thread and keeps its
 * entries, so tests that register texts run in fresh threads.
 */
#include "compiler/frontend/grammar_support.h"

#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <boost/fusion/include/size.hpp>
#include <gtest/gtest.h>

#include "compiler/frontend/ast_adapted.h"
#include "support/grammar_harness.h"

// A node whose line AnnotationOffset records.
struct Lined {
  // Only keyword and text are adapted; line and column stay outside the fusion sequence and are
  // filled by AnnotationOffset.
  std::string keyword;
  std::string text;
  std::int32_t line = 0;
  std::int32_t column = 0;
};

BOOST_FUSION_ADAPT_STRUCT(Lined, keyword, text)

namespace {

namespace node = qor::compiler::ast::node;
namespace qi = qor::compiler::qi;
using qor::compiler::DiagnosticsInfo;
using qor::compiler::SourceIterator;

struct Skipped {
  std::size_t stop;
  std::size_t line;
};

// Runs the skipper as many times as it matches and returns the byte offset and line where it
// stopped.
Skipped skip(std::string const& text) {
  qor::compiler::Skipper const skipper;
  SourceIterator first(text.begin());
  qi::parse(first, SourceIterator(text.end()), *skipper);
  return {static_cast<std::size_t>(first.base() - text.begin()), first.position()};
}

TEST(SkipperTest, WhiteSpaceCommentsAndLineEnds) {
  struct Case {
    std::string text;
    std::size_t stop;
    std::size_t line;
  };
  std::vector<Case> const cases = {
      {"\r\nx", 2, 2},
      {"\n\rx", 2, 2},
      {"\n\nx", 2, 3},
      {"\t\v\f \x85x", 5, 1},
      {"\xC2\xA0x", 0, 1},
      {"\xA0x", 1, 1},
      {"/* a /* b */x */", 12, 1},
      {"/* open", 0, 1},
      {"// c\r\nx", 6, 2},
      {"x\n// last", 0, 1},
  };
  for (Case const& c : cases) {
    Skipped const s = skip(c.text);
    EXPECT_EQ(s.stop, c.stop) << c.text;
    EXPECT_EQ(s.line, c.line) << c.text;
  }
  EXPECT_EQ(skip("// last").stop, 0u);
}

std::vector<std::string> summaries(std::vector<DiagnosticsInfo> const& records) {
  std::vector<std::string> result;
  for (auto const& r : records) {
    result.push_back(qor::compiler::diagnostic_type_to_string(r) + " " + std::to_string(r.line) +
                     "," + std::to_string(r.column) + " " + r.message);
  }
  return result;
}

// r = 'a' > 'b', with a fail handler under `name`.
zentak_test::GrammarRun<qi::unused_type> run_expectation(char const* name, std::string const& text) {
  // The expectation '>' makes a missing 'b' a hard failure, which calls the fail handler instead
  // of simply not matching.
  qi::rule<SourceIterator> r = qi::lit('a') > qi::lit('b');
  r.name(name);
  qor::compiler::attach_fail_handler(r);
  // The report still says "in r", so the name is taken when the handler is attached.
  r.name("renamed");  // the handler keeps the name it was attached with
  return zentak_test::run_rule<qi::unused_type>(r, text);
}

TEST(GrammarSupportTest, FailedExpectationIsFiledAndTheRuleFails) {
  auto const run = run_expectation("r", "ac");
  EXPECT_FALSE(run.matched);
  EXPECT_EQ(run.stop, 0u);
  EXPECT_EQ(summaries(run.diagnostics),
            (std::vector<std::string>{"error 1,2 Invalid syntax: expected literal-char in r",
                                      "error_marker -1,2 ... ac ...", "error_marker -1,2 -----^"}));
  // Leading spaces are accepted, and the stop is after all 4 bytes.
  auto const ok = run_expectation("r", "  ab");
  EXPECT_TRUE(ok.matched);
  EXPECT_EQ(ok.stop, 4u);
  EXPECT_TRUE(ok.diagnostics.empty());
}

TEST(GrammarSupportTest, RegisteredTextsWin) {
  // The message map belongs to the thread and keeps its entries: use fresh ones.
  std::thread([] {
    qor::compiler::get_parser_diagnostics().add("r", "rule text");
    // A text registered under the rule's name replaces the default message.
    EXPECT_EQ(run_expectation("r", "ac").diagnostics.at(0).message, "rule text");
  }).join();
  std::thread([] {
    qor::compiler::get_parser_diagnostics().add("r", "rule text");
    qor::compiler::get_parser_diagnostics().add("literal-char", "item text");
    // A text registered under the failing item's name ("literal-char") beats the rule's text.
    EXPECT_EQ(run_expectation("r", "ac").diagnostics.at(0).message, "item text");
  }).join();
}

TEST(GrammarSupportTest, SuccessHandlersRecordTheFirstCharacterAfterSkipping) {
  qi::rule<SourceIterator, node::StatementDecorator(), qor::compiler::Skipper> decorator;
  decorator %= qi::lexeme[+qi::alpha] >> ':' >> qi::lexeme[+qi::alpha];
  qi::on_success(decorator, qor::compiler::AnnotationLocation());
  std::string const text = " /* c */\n  ab: cd";
  auto const run = zentak_test::run_rule<node::StatementDecorator>(decorator, text);
  ASSERT_TRUE(run.matched);
  EXPECT_EQ(run.attribute.keyword, "ab");
  EXPECT_EQ(run.attribute.text, "cd");
  EXPECT_EQ(run.attribute.location.base() - text.begin(), 11);
  EXPECT_EQ(run.attribute.location.position(), 2u);
  EXPECT_EQ(run.attribute.column, 3);

  qi::rule<SourceIterator, Lined(), qor::compiler::Skipper> lined_rule;
  lined_rule %= qi::lexeme[+qi::alpha] >> ':' >> qi::lexeme[+qi::alpha];
  qi::on_success(lined_rule, qor::compiler::AnnotationOffset());
  auto const lined = zentak_test::run_rule<Lined>(lined_rule, "\n// c\n\n  ab:cd");
  ASSERT_TRUE(lined.matched);
  EXPECT_EQ(lined.attribute.line, 4);
  EXPECT_EQ(lined.attribute.column, 3);
}

TEST(GrammarSupportTest, RuleTokenFusionOrderLeavesOutTheId) {
  node::RuleToken token;
  namespace fusion = boost::fusion;
  // Eight fields are adapted, in the order checked below, with id left out.
  static_assert(fusion::result_of::size<node::RuleToken>::value == 8, "id is not adapted");
  EXPECT_EQ(&fusion::at_c<0>(token), &token.literal);
  EXPECT_EQ(&fusion::at_c<1>(token), &token.stem);
  EXPECT_EQ(&fusion::at_c<2>(token), &token.pos);
  EXPECT_EQ(&fusion::at_c<3>(token), &token.properties);
  EXPECT_EQ(&fusion::at_c<4>(token), &token.closure);
  EXPECT_EQ(&fusion::at_c<5>(token), &token.components);
  EXPECT_EQ(&fusion::at_c<6>(token), &token.head);
  EXPECT_EQ(&fusion::at_c<7>(token), &token.length);
}

TEST(GrammarSupportTest, AssignCaptureGroupThroughItsAccessors) {
  namespace fusion = boost::fusion;
  // The two fusion positions are accessors for the uri and the attributes, not plain fields; they
  // are written and read through them below.
  static_assert(fusion::result_of::size<node::AssignCaptureGroup>::value == 2, "uri, attributes");
  node::AssignCaptureGroup target;
  fusion::at_c<0>(target) = std::string("City");
  fusion::at_c<1>(target) = qor::AttributeList{{"k", "\"v\""}, {"k", "2"}};
  EXPECT_EQ(target, node::AssignCaptureGroup("City", {{"k", "\"v\""}, {"k", "2"}}));
  node::AssignCaptureGroup const& written = target;
  EXPECT_EQ(fusion::at_c<0>(written).get(), "City");
  EXPECT_EQ(fusion::at_c<1>(written).get(), target.attributes());

  // A grammar fills it by position, with or without the optional pairs.
  using Pair = std::pair<std::string, std::string>;
  qi::rule<SourceIterator, std::string(), qor::compiler::Skipper> word = qi::lexeme[+qi::alpha];
  qi::rule<SourceIterator, Pair(), qor::compiler::Skipper> pair = word >> '=' >> word;
  qi::rule<SourceIterator, qor::AttributeList(), qor::compiler::Skipper> pairs =
      '(' >> (pair % ',') >> ')';
  qi::rule<SourceIterator, node::AssignCaptureGroup(), qor::compiler::Skipper> assignment =
      word >> -pairs;
  auto const full = zentak_test::run_rule<node::AssignCaptureGroup>(assignment, "City(k = v, n=m)");
  ASSERT_TRUE(full.matched);
  EXPECT_EQ(full.attribute, node::AssignCaptureGroup("City", {{"k", "v"}, {"n", "m"}}));
  // Without the optional pairs the attribute list is empty.
  auto const bare = zentak_test::run_rule<node::AssignCaptureGroup>(assignment, "Place");
  ASSERT_TRUE(bare.matched);
  EXPECT_EQ(bare.attribute, node::AssignCaptureGroup("Place", {}));
}

}  // namespace
