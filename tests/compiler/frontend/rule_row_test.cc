/*
 * Tests the keys and attributes of a compiled rule row. RuleMakeID prints a key prefix from a file
 * id, a group id, a namespace path, a line and a number. rule_attributes lists the capture and
 * concept ids of a rule with its debug location. get_debug_id shortens a path, and is_rule_row_of
 * tells whether a row key belongs to a file id.
 */
#include "compiler/frontend/rule_row.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ast_builder.h"

namespace {

using namespace zentak_test;  // NOLINT: the tree builders
using qor::compiler::RuleMakeID;

std::string text(RuleMakeID const& id) {
  std::ostringstream out;
  out << id;
  return out.str();
}

TEST(RuleRowTest, RuleIdPrefix) {
  std::vector<std::string> const none;
  std::vector<std::string> const nested{"geo", "cities"};
  // The key is each path part followed by "_", then "$VOZ:", the file id, "_l", the line padded to
  // three digits (5 gives 005, 1234 stays whole) and "_". Only a non-empty group id adds
  // "$GRUUID:", the group id, "-", the last number and "_"; otherwise that number is not written.
  EXPECT_EQ(text({"0_d.zek_", "", none, 5, 7}), "$VOZ:0_d.zek__l005_");
  EXPECT_EQ(text({"a_x.zek_", "", none, 1234, 0}), "$VOZ:a_x.zek__l1234_");
  EXPECT_EQ(text({"0_p.zek_", "", nested, 12, 0}), "geo_cities_$VOZ:0_p.zek__l012_");
  EXPECT_EQ(text({"0_p.zek_", "g-1", none, 3, 41}), "$VOZ:0_p.zek__l003_$GRUUID:g-1-41_");
}

// Ids as the id assignment leaves them: X 5 around a capture Y 3 and the
// concept references City 2 (twice) and Person 9 (inside a group).
TEST(RuleRowTest, AttributesFromTheIdsOfTheTree) {
  ast::Rule r = rule(cap({con("City"), cap({tok("a")}, "Y"), grp({con("Person"), con("City")})},
                         "X"),
                     12);
  r.body.id = 5;
  boost::get<ast::RuleConcept>(r.body.elements[0]).id = 2;
  boost::get<ast::RuleCapture>(r.body.elements[1]).id = 3;
  auto& group = boost::get<ast::RuleGroup>(r.body.elements[2]);
  boost::get<ast::RuleConcept>(group.elements[0]).id = 9;
  boost::get<ast::RuleConcept>(group.elements[1]).id = 2;
  EXPECT_EQ(qor::compiler::rule_attributes(r, "geo/rules/places.zek", 1),
            "captures=3,5;groups=2,9;;debug_info=geo/rules/places.zek:12;rt=1");

  ast::Rule plain = rule(cap({tok("a")}, "X"), 7);
  plain.body.id = 1;
  // With no concept in the rule, the groups list stays empty.
  EXPECT_EQ(qor::compiler::rule_attributes(plain, "a.zek", 2),
            "captures=1;groups=;;debug_info=a.zek:7;rt=2");
}

TEST(RuleRowTest, DebugId) {
  struct Case {
    char const* path;
    char const* id;
  } const cases[] = {
      {"a/b/c/d.zek", "b/c/d.zek"}, {"/home/u/rules/geo/d.zek", "rules/geo/d.zek"},
      {"c/d.zek", "c/d.zek"},       {"geo.zek", "geo.zek"},
      {"/x/geo.zek", "x/geo.zek"},  {"a/b/c/", "a/b/c"},
  };
  // At most the last three path parts are kept, and a leading or trailing slash is dropped:
  // a/b/c/d.zek gives b/c/d.zek.
  for (Case const& c : cases) EXPECT_EQ(qor::compiler::get_debug_id(c.path), c.id) << c.path;
}

// Byte for byte: "_" is no wildcard, case counts, and the file id must end
// where the line begins.
TEST(RuleRowTest, RowsOfOneSource) {
  struct Case {
    char const* key;
    bool of_1_a;
  } const cases[] = {
      {"rule_$VOZ:1_a.zek__l001_rule:x", true},
      {"bitset_geo_$VOZ:1_a.zek__l001_rule:x", true},
      {"rule_$VOZ:11_a.zek__l001_rule:x", false},
      {"rule_$VOZ:1_A.zek__l001_rule:x", false},
      {"rule_$VOZ:1xa.zek__l001_rule:x", false},
      {"rule_$VOZ:1_a.zekk__l001_rule:x", false},
      {"rule_$voz:1_a.zek__l001_rule:x", false},
      {"entities_$VOZ:1_a.zek__l001_rule:x", false},
      {"rule_$VOZ:0_b.zek__l001_rule:$VOZ:1_a.zek__l", false},
      {"rule_$VOZ:1_a.zek_", false},
  };
  for (Case const& c : cases) {
    // As the rows show, keys starting with rule_ or bitset_geo_ match and entities_ does not. The
    // file id must follow the first $VOZ: exactly and be followed by _l, so a matching file id
    // later in the key does not count.
    EXPECT_EQ(qor::compiler::is_rule_row_of(c.key, "1_a.zek_"), c.of_1_a) << c.key;
  }
}

}  // namespace
