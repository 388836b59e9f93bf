/*
 * Checks how collect_ids and assign_ids number the captures, concepts and tokens of rules, using a
 * RuleIdDouble as the id store. Each rule is passed first to collect_ids and then to assign_ids on
 * the same store, so ids from earlier rules and from preloaded tables carry over. The expected
 * tables show new names numbered from the next free id in the order the walk first meets them. The
 * ids written back into the tree are read out through boost::get.
 */
#include "compiler/builder/rule_ids.h"

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "support/ast_builder.h"
#include "support/rule_id_double.h"

namespace {

using namespace zentak_test;  // NOLINT: the builder functions
using qor::compiler::assign_ids;
using qor::compiler::collect_ids;

// boost::get throws boost::bad_get if element i is not a capture, and at() throws
// std::out_of_range past the end, so a tree of the wrong shape fails the test at this point.
ast::RuleCapture const& capture_at(ast::RuleElements const& list, std::size_t i) {
  return boost::get<ast::RuleCapture>(list.at(i));
}

TEST(RuleIdsTest, NumbersInFirstSeenOrderAcrossRules) {
  RuleIdDouble ids;
  ast::Rule city = rule(cap({tok("New")}, "City"), 1);
  ast::Rule place = rule(cap({con("City"), tok("x")}, "Place"), 2);
  for (ast::Rule* r : {&city, &place}) {
    collect_ids(ids, *r);
    assign_ids(ids, *r);
  }
  EXPECT_EQ(ids.captures, (RuleIdDouble::Table{{"City", 1}, {"Place", 2}}));
  EXPECT_EQ(ids.concepts, (RuleIdDouble::Table{{"City", 1}, {"Place", 2}}));
  EXPECT_EQ(city.body.id, 1u);
  EXPECT_EQ(boost::get<ast::RuleToken>(city.body.elements[0]).id, 1u);
  EXPECT_EQ(place.body.id, 2u);
  // The City concept in the second rule reuses id 1 from the first rule instead of getting a new
  // one.
  EXPECT_EQ(boost::get<ast::RuleConcept>(place.body.elements[0]).id, 1u);
  EXPECT_EQ(boost::get<ast::RuleToken>(place.body.elements[1]).id, 2u);
}

// Depth first, the rule's capture first; groups and concept patterns are
// entered, operators skipped; a capture's id is its uri's concept id.
TEST(RuleIdsTest, NestedElements) {
  RuleIdDouble ids;
  ids.concepts = {{"Known", 1}};  // as loaded from an earlier build
  ast::Rule r = rule(cap({grp({tok("a"), op(ast::RuleOperator::alternative),
                               cap({tok("b")}, "Inner")}),
                          con("City", {tok("c"), con("Known")}), tok("a")},
                         "X"),
                     1);
  collect_ids(ids, r);
  assign_ids(ids, r);
  // Known keeps 1, so X, Inner and City follow as 2, 3 and 4 in walk order: first the rule's
  // capture, then the capture inside the group, then the concept pattern.
  EXPECT_EQ(ids.concepts,
            (RuleIdDouble::Table{{"Known", 1}, {"X", 2}, {"Inner", 3}, {"City", 4}}));
  EXPECT_EQ(ids.captures, (RuleIdDouble::Table{{"X", 1}, {"Inner", 2}}));
  EXPECT_EQ(ids.tokens.size(), 3u);  // a, b, c; the second a is known

  auto const& group = boost::get<ast::RuleGroup>(r.body.elements[0]);
  EXPECT_EQ(r.body.id, 2u);
  EXPECT_EQ(boost::get<ast::RuleToken>(group.elements[0]).id, 1u);
  EXPECT_EQ(capture_at(group.elements, 2).id, 3u);
  EXPECT_EQ(boost::get<ast::RuleToken>(capture_at(group.elements, 2).elements[0]).id, 2u);
  auto const& city = boost::get<ast::RuleConcept>(r.body.elements[1]);
  EXPECT_EQ(city.id, 4u);
  EXPECT_EQ(boost::get<ast::RuleToken>(city.elements[0]).id, 3u);
  EXPECT_EQ(boost::get<ast::RuleConcept>(city.elements[1]).id, 1u);
  // The trailing a was already numbered 1 inside the group, so it gets that same id.
  EXPECT_EQ(boost::get<ast::RuleToken>(r.body.elements[2]).id, 1u);
}

// An id of 24 bits still fits; the next one would spill into the kind.
TEST(RuleIdsTest, IdsBeyondTheLabelEncodingAreRefused) {
  // Built with 0xFFFFFF, the double hands out that value as the first new id, as the body id
  // checked below shows.
  RuleIdDouble ids(0xFFFFFF);
  ast::Rule fits = rule(cap({tok("a")}, "X"), 1);
  collect_ids(ids, fits);
  EXPECT_NO_THROW(assign_ids(ids, fits));
  EXPECT_EQ(fits.body.id, 0xFFFFFFu);

  ast::Rule spills = rule(cap({tok("b")}, "X"), 2);
  collect_ids(ids, spills);
  try {
    // The second rule adds token b, so the next id would need more than 24 bits; the refusal comes
    // from assign_ids, not from collect_ids.
    assign_ids(ids, spills);
    FAIL() << "no exception";
  } catch (qor::FatalException const& e) {
    EXPECT_STREQ(e.what(), "too many ids for the label encoding");
  }
}

}  // namespace
