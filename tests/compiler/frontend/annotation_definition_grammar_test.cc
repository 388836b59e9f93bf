/*
 * Tests AnnotationDefinitionGrammar on `on Name : { ... };` sections through run_rule. run_rule
 * parses one rule and reports whether it matched, where it stopped, the attribute it built and its
 * diagnostics. Successful runs check the entries as key and AttributeValue pairs in source order.
 * Failing runs check the exact diagnostic messages in the order they were reported.
 * allow_plugin_calls is passed as the blackboard setup so that ::module paths in triggers are
 * accepted.
 */
#include "compiler/frontend/annotation_definition_grammar.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/frontend/blackboard.h"
#include "support/diagnostic_lines.h"
#include "support/grammar_harness.h"

namespace {

using qor::AttributeList;
using qor::compiler::AnnotationDefinitionGrammar;
using qor::compiler::ast::node::AnnotationDefinition;
using qor::compiler::ast::node::AssignCaptureGroup;
using qor::compiler::ast::node::AttributeValue;
using zentak_test::error_messages;
using zentak_test::run_rule;

// Clears the flag the harness sets, so triggers such as ::p::m::f are read without being reported.
void allow_plugin_calls(qor::compiler::Blackboard& blackboard) {
  blackboard.plugin_calls_disabled = false;
}

// The expected texts are compared verbatim, including the trailing blank on this one.
std::string const kEntriesMessage =
    "Invalid attribute key, supported name are [scope, attributes, triggers] ";
std::string const kOnMessage = "Invalid on annotation section: syntax: on Annotation :{ ... }";
std::string const kScopeMessage = "The scope attribute should have a valid string object.";
std::string const kAttributesMessage =
    "The attributes should have the same format as the Annotation attributes: @( att=\"value\" )";
std::string const kTriggersMessage =
    "The attributes should have the same format as the Annotation : "
    "::python::module::function@( att=\"value\" ) or a array [ ... ] of annotation functions";

TEST(AnnotationDefinitionGrammarTest, EntriesInSourceOrder) {
  AnnotationDefinitionGrammar const grammar;
  std::string const source =
      "// c\n\n  on Person, City : { scope = \"sentence\", attributes = @( kind = \"x\" ), "
      "triggers = [ ::p::m::f ], }; rest";
  auto const run = run_rule<AnnotationDefinition>(grammar, source, allow_plugin_calls);
  ASSERT_TRUE(run.matched);
  EXPECT_TRUE(run.diagnostics.empty());
  EXPECT_EQ(run.stop, source.size() - 4);  // the harness skips the blank after ";"
  AnnotationDefinition const& definition = run.attribute;
  // The names are kept as raw text, including the blank before the colon.
  EXPECT_EQ(definition.names, "Person, City ");
  // Lines count from 1; this is the line of on, after the comment line and the blank line.
  EXPECT_EQ(definition.line, 3);
  // The triggers key is stored as trigger, values keep their quotes, and a trailing comma before
  // the closing brace is accepted.
  std::vector<std::pair<std::string, AttributeValue>> const expected = {
      {"scope", AttributeValue(std::string("sentence"))},
      {"attributes", AttributeValue(AttributeList{{"kind", "\"x\""}})},
      {"trigger",
       AttributeValue(std::vector<AssignCaptureGroup>{AssignCaptureGroup("::p::m::f", {})})}};
  EXPECT_TRUE(definition.entries == expected);
}

TEST(AnnotationDefinitionGrammarTest, TriggerForms) {
  AnnotationDefinitionGrammar const grammar;
  auto const run = run_rule<AnnotationDefinition>(
      grammar, "on X:{map=::p::m::f@(a=\"b\"),triggers=[::p::m::f,::p::m::g],scope=\"s\",map=Yy};",
      allow_plugin_calls);
  ASSERT_TRUE(run.matched);
  EXPECT_TRUE(run.diagnostics.empty());
  // Both map and triggers become trigger entries. A single assignment keeps its @ list, an array
  // becomes a vector, and a bare name such as Yy becomes an assignment with no attributes.
  // Repeated keys are all kept.
  std::vector<std::pair<std::string, AttributeValue>> const expected = {
      {"trigger", AttributeValue(AssignCaptureGroup("::p::m::f", {{"a", "\"b\""}}))},
      {"trigger", AttributeValue(std::vector<AssignCaptureGroup>{
                      AssignCaptureGroup("::p::m::f", {}), AssignCaptureGroup("::p::m::g", {})})},
      {"scope", AttributeValue(std::string("s"))},
      {"trigger", AttributeValue(AssignCaptureGroup("Yy", {}))}};
  EXPECT_TRUE(run.attribute.entries == expected);
}

TEST(AnnotationDefinitionGrammarTest, Faults) {
  AnnotationDefinitionGrammar const grammar;
  struct Case {
    std::string source;
    std::vector<std::string> errors;
  };
  // An entry's own message comes first, then the generic key message. A second scope instead fails
  // with the scope message followed by kOnMessage. A missing ';' or ':', a dotted name, and a word
  // that only starts with on all give kOnMessage alone.
  std::vector<Case> const cases = {
      {"on X : { };", {kEntriesMessage}},
      {"on X : { scopes = \"a\" };", {kScopeMessage, kEntriesMessage}},
      {"on X : { scope = \"a-b\" };", {kScopeMessage, kEntriesMessage}},
      {"on X : { scope = \"a b\" };", {kScopeMessage, kEntriesMessage}},
      {"on X : { scope = 1 };", {kScopeMessage, kEntriesMessage}},
      {"on X : { attributes = @ (a=\"b\") };", {kAttributesMessage, kEntriesMessage}},
      {"on X : { attributes = @(a=x) };", {"Invalid attribute value.", kEntriesMessage}},
      {"on X : { triggers = [] };", {kTriggersMessage, kEntriesMessage}},
      {"on X : { triggers = [ Ab, Cd };", {kTriggersMessage, kEntriesMessage}},
      {"on X : { scope = \"a\", scope = 1 };", {kScopeMessage, kOnMessage}},
      {"on X : { scope = \"a\" }", {kOnMessage}},
      {"on X { scope = \"a\" };", {kOnMessage}},
      {"on a.b : { scope = \"a\" };", {kOnMessage}},
      {"online = 1;", {kOnMessage}},
  };
  for (Case const& c : cases) {
    auto const run = run_rule<AnnotationDefinition>(grammar, c.source, allow_plugin_calls);
    EXPECT_FALSE(run.matched) << c.source;
    EXPECT_EQ(error_messages(run.diagnostics), c.errors) << c.source;
  }
  // Without allow_plugin_calls, and with a section that does not start with on, the rule simply
  // does not match.
  EXPECT_FALSE(run_rule<AnnotationDefinition>(grammar, "rule:{};").matched);
}

}  // namespace
