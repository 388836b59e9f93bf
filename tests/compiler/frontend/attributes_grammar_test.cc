/*
 * Tests the attribute-list, f-string and assignment grammars through run_rule, together with the
 * per-thread table of parser diagnostic messages. Each case checks whether the rule matched, the
 * offset where it stopped, the attribute it built and the messages it reported. Values keep their
 * quotes and escapes as written, except a triple-quoted value, which is stored without its quotes.
 * The strict test parses by hand so it can bind a blackboard with strict set. The thread test
 * shows that building a grammar registers its messages only in the calling thread's map.
 */
#include "compiler/frontend/attributes_grammar.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/frontend/assignment_grammar.h"
#include "compiler/frontend/fstring_grammar.h"
#include "support/compiler_blackboard.h"
#include "support/diagnostic_lines.h"
#include "support/grammar_harness.h"

namespace {

using qor::AttributeList;
using qor::compiler::AssignmentGrammar;
using qor::compiler::AttributesGrammar;
using qor::compiler::DiagnosticsInfo;
using qor::compiler::FStringGrammar;
using qor::compiler::ast::node::AssignCaptureGroup;
using zentak_test::error_messages;
using zentak_test::run_rule;

TEST(AttributesGrammarTest, ValueForms) {
  AttributesGrammar const attributes;
  struct Case {
    std::string source;
    AttributeList pairs;
    std::size_t stop;
  };
  // stop is the character offset where parsing ended; where it equals the source length, the whole
  // text was read. In the first case, 9 + 10 + 4 + 13 characters add up to 36. Comments and line
  // breaks between pairs are skipped, and keys may contain : or start with _.
  std::vector<Case> const cases = {
      {R"(a = "x", b = /y+/, c = """z "q" z""")",
       {{"a", R"("x")"}, {"b", "/y+/"}, {"c", R"(z "q" z)"}},
       36},
      {R"(a = "x\"y")", {{"a", R"("x\"y")"}}, 10},
      {R"(a="x\ny")", {{"a", R"("x\ny")"}}, 8},
      {R"(a = "\u0041")", {{"a", R"("\u0041")"}}, 12},
      {R"(a = "x  y" /* c */ , // c
          b = "z")",
       {{"a", R"("x  y")"}, {"b", R"("z")"}},
       43},
      {R"(ns:key = "v", _k = "w")", {{"ns:key", R"("v")"}, {"_k", R"("w")"}}, 22},
      {R"(a = "x",)", {{"a", R"("x")"}}, 7},     // a trailing comma stays unread
      {R"(a = /x\/y/)", {{"a", R"(/x\/)"}}, 8},  // no slash inside, even escaped
      {R"(a = f"{capture.text}")", {{"a", R"(f"{capture.text}")"}}, 21},
      {R"(a = f"""{rule.x} "q" """)", {{"a", R"(f"""{rule.x} "q" """)"}}, 24},
  };
  // Every value form must parse with no diagnostics at all.
  for (Case const& c : cases) {
    auto const run = run_rule<AttributeList>(attributes, c.source);
    EXPECT_TRUE(run.matched) << c.source;
    EXPECT_EQ(run.attribute, c.pairs) << c.source;
    EXPECT_EQ(run.stop, c.stop) << c.source;
    EXPECT_TRUE(run.diagnostics.empty()) << c.source;
  }
}

TEST(AttributesGrammarTest, BadKeysAndValues) {
  AttributesGrammar const attributes;
  // A key starting with a digit is not a pair at all, so the rule fails quietly with no
  // diagnostic.
  auto const not_a_pair = run_rule<AttributeList>(attributes, R"(1a = "v")");
  EXPECT_FALSE(not_a_pair.matched);
  EXPECT_TRUE(not_a_pair.diagnostics.empty());

  // An empty string, a bare word, a number, an f with a blank before the quote, a template naming
  // capture without a field, and a missing value after a comma all end with the generic value
  // message.
  for (std::string source : {R"(a = "")", "a = x", "a = 12", R"(a = f "x")", R"(a = f"{capture}")",
                             R"(a = "x", b = )"}) {
    auto const run = run_rule<AttributeList>(attributes, source);
    EXPECT_FALSE(run.matched) << source;
    EXPECT_EQ(error_messages(run.diagnostics).back(), "Invalid attribute value.") << source;
  }
  // The refused template is reported first, with its own text.
  auto const refused = run_rule<AttributeList>(attributes, R"(a = f"{capture}")");
  EXPECT_EQ(error_messages(refused.diagnostics),
            (std::vector<std::string>{
                R"(Valid variables in fstring are (capture, rule, self, this) f"{capture}")",
                "Invalid attribute value."}));
}

TEST(AttributesGrammarTest, StrictKeysAreReportedAndKept) {
  AttributesGrammar const attributes;
  // BoundBlackboard binds a blackboard configured with strict set to true; its diagnostics are
  // read back through diagnostic_lines.
  zentak_test::BoundBlackboard const strict(R"({"strict":"true"})");
  std::string const text = R"(myKey = "v")";
  qor::compiler::SourceIterator first(text.begin());
  // The parse context is reset to this text's start, keeping the bound blackboard, before
  // phrase_parse runs on it.
  qor::compiler::get_ctx().reset(first, qor::compiler::get_ctx().blackboard, nullptr);
  AttributeList pairs;
  EXPECT_TRUE(qor::compiler::qi::phrase_parse(first, qor::compiler::SourceIterator(text.end()),
                                              attributes, qor::compiler::Skipper(), pairs));
  // The upper-case key is still kept; strict mode only reports it.
  EXPECT_EQ(pairs, (AttributeList{{"myKey", R"("v")"}}));
  EXPECT_EQ(zentak_test::diagnostic_lines(strict),
            (std::vector<std::string>{"0 1,1 0 Invalid strict syntax attribute key name: [myKey] "
                                      "attribute key should be in lowercase."}));
}

TEST(FStringGrammarTest, KeepsTheValueAsWritten) {
  FStringGrammar const fstring;
  // Escaped quotes inside are kept, and parsing stops before the blank and rest.
  auto const run = run_rule<std::string>(fstring, R"(f"{capture.x} \"{rule.y}\"" rest)");
  EXPECT_TRUE(run.matched);
  EXPECT_EQ(run.attribute, R"(f"{capture.x} \"{rule.y}\"")");
  // An empty f-string is refused, and so is a quoted template without the f prefix.
  EXPECT_FALSE(run_rule<std::string>(fstring, R"(f"")").matched);
  EXPECT_FALSE(run_rule<std::string>(fstring, R"("{capture.x}")").matched);
}

TEST(AssignmentGrammarTest, Targets) {
  AssignmentGrammar const assignment;
  AssignCaptureGroup const expected("Person", {{"a", R"("b")"}});
  auto const spaced = run_rule<AssignCaptureGroup>(assignment, R"(Person @ ( a = "b" ))");
  auto const tight = run_rule<AssignCaptureGroup>(assignment, R"(Person@(a="b"))");
  auto const commented = run_rule<AssignCaptureGroup>(assignment, "Person /* c */ @\n(a=\"b\")");
  // Blanks, a block comment and a line break between the name, the @ and the list all give the
  // same result.
  for (auto const* run : {&spaced, &tight, &commented}) {
    EXPECT_TRUE(run->matched);
    EXPECT_EQ(run->attribute, expected);
    EXPECT_TRUE(run->diagnostics.empty());
  }
  // The harness's blackboard refuses plugin calls: reported, still read.
  auto const plugin = run_rule<AssignCaptureGroup>(assignment, "::geo::m::f;");
  // The name still parses and stops before the semicolon at offset 11; the refusal is only a
  // diagnostic.
  EXPECT_TRUE(plugin.matched);
  EXPECT_EQ(plugin.attribute, AssignCaptureGroup("::geo::m::f", {}));
  EXPECT_EQ(plugin.stop, 11u);
  EXPECT_EQ(error_messages(plugin.diagnostics),
            (std::vector<std::string>{
                "The option disable_plugin_calls is set to False, cannot use this uri "
                "[::geo::m::f]"}));
}

TEST(AssignmentGrammarTest, AnAtSignNeedsItsList) {
  AssignmentGrammar const assignment;
  // An @ followed by no list, an unclosed list or an empty list each fails with exactly one
  // diagnostic.
  for (std::string source : {"Person@ x", "Person@(a=\"b\"", "Person@()"}) {
    auto const run = run_rule<AssignCaptureGroup>(assignment, source);
    EXPECT_FALSE(run.matched) << source;
    EXPECT_EQ(error_messages(run.diagnostics).size(), 1u) << source;
  }
  // A one-character name is not matched.
  EXPECT_FALSE(run_rule<AssignCaptureGroup>(assignment, "P").matched);
}

TEST(GrammarMessagesThreadsTest, EachThreadRegistersInItsOwnMap) {
  // Reads six message names from the calling thread's map, writing - where a name has no message.
  auto const registered = [] {
    auto const& messages = qor::compiler::get_parser_diagnostics();
    std::vector<std::string> found;
    for (char const* name : {"attribute_value", "qr_fstring", "qr_addsign", "rule_grammar",
                             "r_group_identifier", "r_namespace_separator"}) {
      char const* const message = messages[name];
      found.push_back(message == nullptr ? "-" : message);
    }
    return found;
  };
  std::vector<std::string> const none(6, "-");
  std::vector<std::string> const all = {"Invalid attribute value.",
                                        "Invalid fstring value check.",
                                        "Missing @",
                                        "Could not parse rule entry",
                                        "Invalid group name should be more than one Character "
                                        "and only contain A-Za-z0-9_:",
                                        "Invalid group name namespace separator be '::' not ':' "};
  // Each thread fills its own before and after vectors, and these are compared only after both
  // threads have joined.
  std::vector<std::string> first_before, first_after, second_before, second_after;
  std::thread first([&] {
    first_before = registered();
    AssignmentGrammar const a;
    AssignmentGrammar const b;  // a second grammar registers nothing new
    first_after = registered();
    auto const run = run_rule<AssignCaptureGroup>(a, R"(Person@(a=""))");
    EXPECT_EQ(error_messages(run.diagnostics),
              (std::vector<std::string>{"Invalid attribute value."}));
  });
  std::thread second([&] {
    second_before = registered();
    AttributesGrammar const attributes;
    second_after = registered();
  });
  first.join();
  second.join();
  // Fresh threads start with empty maps, even while the other thread registers messages.
  EXPECT_EQ(first_before, none);
  EXPECT_EQ(second_before, none);
  EXPECT_EQ(first_after, all);
  // AttributesGrammar registers only the value, f-string and rule messages; the @ and group-name
  // messages appear only once an AssignmentGrammar has been built.
  EXPECT_EQ(second_after,
            (std::vector<std::string>{"Invalid attribute value.", "Invalid fstring value check.",
                                      "-", "Could not parse rule entry", "-", "-"}));
}

}  // namespace
