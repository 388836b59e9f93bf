/*
 * Tests the group identifier rule: which names it accepts as written, which it refuses, and what
 * it reports. Each name is parsed alone through the harness. A refused name must fail at offset 0
 * and leave an empty attribute. A "::" prefix and a single colon still match, but each files an
 * error.
 */
#include "compiler/frontend/group_identifier.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/diagnostic_lines.h"
#include "support/grammar_harness.h"

namespace {

using qor::compiler::DiagnosticsInfo;
using qor::compiler::GroupIdentifier;
using zentak_test::error_messages;
using zentak_test::run_rule;

TEST(GroupIdentifierTest, NamesAreKeptAsWritten) {
  GroupIdentifier const identifier;
  for (std::string name :
       {"ab", "a.b", "_1", "9x", "geo::City", "a::b::c", "a.", "ab::", "zek::filter", "x::y"}) {
    // The ")" after the name shows that the rule stops right at the name's end.
    auto const run = run_rule<std::string>(identifier, name + ")");
    EXPECT_TRUE(run.matched) << name;
    EXPECT_EQ(run.attribute, name);
    EXPECT_EQ(run.stop, name.size()) << name;
    EXPECT_TRUE(run.diagnostics.empty()) << name;
  }
}

TEST(GroupIdentifierTest, ALeadingSeparatorIsAPluginUri) {
  GroupIdentifier const identifier;
  // A name starting with "::" matches, but an error is filed because plugin calls are disabled.
  auto const run = run_rule<std::string>(identifier, "::Date");
  EXPECT_TRUE(run.matched);
  EXPECT_EQ(run.attribute, "::Date");
  EXPECT_EQ(error_messages(run.diagnostics),
            (std::vector<std::string>{
                "The option disable_plugin_calls is set to False, cannot use this uri [::Date]"}));
}

TEST(GroupIdentifierTest, RefusedNames) {
  GroupIdentifier const identifier;
  std::string const too_short =
      "Invalid group name should be more than one Character and only contain A-Za-z0-9_:";
  struct Case {
    std::string source;
    std::vector<std::string> errors;
  };
  // Each source is refused. Some fail before any check and file nothing: a leading '.' or '-', or
  // a single letter followed by a single ':' or '::'.
  std::vector<Case> const cases = {
      {"x", {too_short}},
      {"x )", {too_short}},
      {"x:y", {too_short}},
      {"x::", {too_short}},
      {".Person", {}},
      {"-x", {}},
      {"X", {too_short}},  // the grammar refuses it before the name check
      {"rule", {"Invalid concept name: [rule] cannot use keywords as concept names."}},
      {"zek::fliter",
       {"Unknown internal function. Possibilities are [zek::filter,zek::push_att,zek::anaphora]"}},
  };
  for (Case const& c : cases) {
    auto const run = run_rule<std::string>(identifier, c.source);
    EXPECT_FALSE(run.matched) << c.source;
    // Even when part of the input matched, a refused name leaves no attribute and a stop of 0.
    EXPECT_EQ(run.attribute, "") << c.source;  // a refused name is not left behind
    EXPECT_EQ(run.stop, 0u) << c.source;
    EXPECT_EQ(error_messages(run.diagnostics), c.errors) << c.source;
  }
}

TEST(GroupIdentifierTest, ASingleColonEndsTheName) {
  GroupIdentifier const identifier;
  // Only "ns" is taken and the rule matches, with an error for the single ':'.
  auto const run = run_rule<std::string>(identifier, "ns:City");
  EXPECT_TRUE(run.matched);
  EXPECT_EQ(run.attribute, "ns");
  EXPECT_EQ(run.stop, 2u);
  EXPECT_EQ(error_messages(run.diagnostics),
            (std::vector<std::string>{"Invalid group name namespace separator be '::' not ':' "}));
}

}  // namespace
