/*
 * Checks that rename_capture_groups names each capture without a name with "$" followed by
 * capture_name_hash of "file:line". The file part is the bound blackboard's source name, or the
 * placeholder when none is bound. It also checks that capture_name_hash returns the same value as
 * the platform's 64-bit std::hash<std::string>.
 */
#include "compiler/frontend/rename_capture_groups.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/ast_builder.h"
#include "support/compiler_blackboard.h"

namespace {

namespace node = qor::compiler::ast::node;
using namespace zentak_test;  // NOLINT: the builder functions
using qor::compiler::capture_name_hash;

std::string expected_name(std::string const& key) {
  return "$" + std::to_string(capture_name_hash(key));
}

TEST(RenameCaptureGroupsTest, HashMatchesThePlatformStringHash) {
  // The expected values come from std::hash itself, so the comparison only holds where size_t has
  // 64 bits.
  static_assert(sizeof(std::size_t) == 8, "the oracle is the 64-bit string hash");
  std::string const all = "abcdefghijklmnopq\xC3\xA9\xFF";
  // Lengths on both sides of 8 and 16 cover whole 8-byte blocks and leftover bytes, and length 19
  // also takes in bytes with the high bit set.
  for (std::size_t length : {0, 1, 7, 8, 9, 16, 17, 19}) {
    std::string const text = all.substr(0, length);
    EXPECT_EQ(capture_name_hash(text), std::hash<std::string>()(text)) << length;
  }
  EXPECT_EQ(capture_name_hash("a.zek:3"), std::hash<std::string>()("a.zek:3"));
}

TEST(RenameCaptureGroupsTest, NamesEveryUnnamedCaptureOfTheRule) {
  BoundBlackboard const bound;
  node::Rule r = rule(cap({tok("a"), cap({tok("b")}), op(node::RuleOperator::gap),
                           con("C", {cap({tok("c")})}), grp({cap({cap({tok("d")})}, "Kept")})}),
                      3);
  auto kept = boost::get<node::RuleCapture>(
      boost::get<node::RuleGroup>(r.body.elements[4]).elements[0]);
  qor::compiler::rename_capture_groups(r);

  std::string const name = expected_name("a.zek:3");
  EXPECT_EQ(name, "$" + std::to_string(std::hash<std::string>()("a.zek:3")));
  auto const& body = r.body;
  EXPECT_EQ(body.target.uri(), name);
  EXPECT_TRUE(body.target.attributes().empty());
  EXPECT_EQ(boost::get<node::RuleCapture>(body.elements[1]).target.uri(), name);
  auto const& concept_ref = boost::get<node::RuleConcept>(body.elements[3]);
  EXPECT_EQ(concept_ref.uri, "C");
  EXPECT_EQ(boost::get<node::RuleCapture>(concept_ref.elements[0]).target.uri(), name);
  auto const& with_uri = boost::get<node::RuleCapture>(
      boost::get<node::RuleGroup>(body.elements[4]).elements[0]);
  // A capture that already has a name keeps it, while the unnamed capture inside it is renamed.
  EXPECT_EQ(with_uri.target.uri(), "Kept");
  EXPECT_EQ(boost::get<node::RuleCapture>(with_uri.elements[0]).target.uri(), name);
  EXPECT_EQ(*boost::get<node::RuleToken>(body.elements[0]).literal, "a");

  node::Rule again = r;
  // A second pass over a renamed rule leaves the names as they are.
  qor::compiler::rename_capture_groups(again);
  EXPECT_EQ(boost::get<node::RuleCapture>(again.body.elements[1]).target.uri(), name);
}

TEST(RenameCaptureGroupsTest, WithoutBlackboardUsesThePlaceholderName) {
  node::Rule r = rule(cap({tok("a")}), 12);
  qor::compiler::rename_capture_groups(r);
  EXPECT_EQ(r.body.target.uri(), expected_name("finename_notset:12"));
}

}  // namespace
