// The statement and rule-body grammar, through parse_zentak_source.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/frontend/ast.h"
#include "support/parsed_source.h"

namespace {

namespace node = qor::compiler::ast::node;
using zentak_test::parse_source;
using Errors = std::vector<std::string>;

// These messages are compared verbatim, so spacing, spelling and trailing blanks (kBadNegation
// ends with one) must match the parser exactly.
char const kMissingCurly[] =
    "Missing closing bracket '}', or maybe you used a operator without round brackets. ( left "
    "%% right )";
char const kBadElement[] = "Invalid expression. Missing < for a token or an invalid group name";
char const kBadRule[] = "Invalid rule syntax: rule:{ ... };";
char const kMixed[] = "Cannot mix operators in a group '()'";
char const kBadNegation[] =
    "Invalid negation expression. Only tokens or concepts are allowed in expression. Operators, "
    "Capture and Groups are not allowed. ";

// A compact picture of an element list: T token, C concept (@ with an
// attribute test, [...] its elements with ^ for the markers), {...}=uri a
// capture, (...)closure a group, !(...) a negation group, and the operator
// kinds as numbers, separated by blanks.
std::string shape(node::RuleElements const& elements);

// Renders one element of the rule variant for shape(); captures, groups and concepts call shape()
// again on their nested elements.
struct Shape : boost::static_visitor<std::string> {
  std::string operator()(node::RuleToken const&) const { return "T"; }
  std::string operator()(node::RuleOperator const& op) const {
    // Operators print as the enum's integer, so renumbering the enum changes every expected shape;
    // by the cases below, ".." is 1, "|" 2, "%" 3, "%%" 4, "%%%" 5, ".?" 6 and "..." 7.
    return std::to_string(static_cast<int>(op.type));
  }
  std::string operator()(node::RuleCapture const& capture) const {
    std::string text = "{" + shape(capture.elements) + "}";
    // The target is shown only when its uri is non-empty, as in "{T}=Deep"; attributes written
    // after a target are not part of the uri.
    if (!capture.target.uri().empty()) text += "=" + capture.target.uri();
    return text;
  }
  std::string operator()(node::RuleGroup const& group) const {
    // The closure is appended as stored, for example "+", "*" or "2,3" for "{2,3}".
    return (group.negated ? "!(" : "(") + shape(group.elements) + ")" + group.closure;
  }
  std::string operator()(node::RuleConcept const& concept_ref) const {
    std::string text = "C";
    // Only the presence of attributes shows, as "@", not their names or values.
    if (!concept_ref.attributes.empty()) text += "@";
    // The brackets appear when there are elements or a leading marker; a trailing marker on an
    // empty element list is not shown.
    if (!concept_ref.elements.empty() || concept_ref.leading_marker) {
      text += "[" + std::string(concept_ref.leading_marker ? "^" : "") +
              shape(concept_ref.elements) + (concept_ref.trailing_marker ? "^" : "") + "]";
    }
    return text;
  }
};

std::string shape(node::RuleElements const& elements) {
  std::string text;
  for (auto const& element : elements) {
    // Blanks go only between elements, so an empty list renders as "".
    if (!text.empty()) text += " ";
    text += boost::apply_visitor(Shape(), element);
  }
  return text;
}

TEST(DomainParserTest, RuleBodies) {
  struct Case {
    std::string body;
    std::string shape;
  };
  // The last case mixes tabs, "\r\n" and "\n\r" line ends, a two-byte UTF-8 token and an empty
  // token "<>", all of which must still read as plain tokens.
  std::vector<Case> const cases = {
      {R"({ <"a"> .. <"b"> })", "T 1 T"},
      {R"({ <"a"> ... <"b"> })", "T 7 T"},
      {R"({ <"a"> <"b"> .? <"c"> })", "T T 6 T"},
      {R"({ <"a"> .. })", "T 1"},
      {R"({ ( <"a"> | <"b"> .. <"c"> )+ })", "(T 2 T 1 T)+"},
      {R"({ ( <"a"> .. <"b"> ... <"c"> ) })", "(T 1 T 7 T)"},
      {R"({ (<"a"> % <"b">){2,3} (<"a"> %% <"b">)* (<"a"> %%% <"b"> /* c */ )? })",
       "(T 3 T)2,3 (T 4 T)* (T 5 T)?"},
      {R"({ !( <"a"> Person ) !(<"b">) })", "!(T C) !(T)"},
      {R"({ Person@(gender="male") Person[^ <"a"> ] Person [ <"a"> .. <"b"> ^] })",
       "C@ C[^T] C[T 1 T^]"},
      {R"({ <"a"> { <"b"> { Nn } = Deep } = Inner@(k="v") } = Outer)", "T {T {T}=Deep}=Inner"},
      {"{\t<\"\xC3\xA4\">\r\n..\n\r<>\t}", "T 1 T"},
  };
  for (Case const& c : cases) {
    std::string const text = "rule:" + c.body + ";";
    auto const parsed = parse_source(text);
    // Errors are compared before `ok`, so that a failing case prints the messages it got.
    ASSERT_EQ(parsed.errors(), Errors()) << text;
    ASSERT_TRUE(parsed.result.ok) << text;
    ASSERT_EQ(parsed.result.root.statements.size(), 1u) << text;
    // boost::get throws if the statement is not a Rule, which fails the test.
    node::Rule const& rule = boost::get<node::Rule>(parsed.result.root.statements[0]);
    EXPECT_EQ(shape(rule.body.elements), c.shape) << text;
    EXPECT_EQ(rule.line, 1) << text;
  }
}

// Each broken source must give the listed errors in this order, with `ok` false and no statement
// kept; one fault often cascades, for example a mixed group also fails its element and then the
// whole rule.
TEST(DomainParserTest, RuleBodyErrors) {
  struct Case {
    std::string source;
    Errors errors;
  };
  std::vector<Case> const cases = {
      {R"(rule:{ <"a"> | <"b"> };)", {kMissingCurly}},
      {R"(rule:{ ( <"a"> .. <"b"> | <"c"> ) };)", {kMixed, kBadElement, kBadRule}},
      {R"(rule:{ ( <"a"> | <"b"> .. <"c"> | <"d"> ) };)", {kMixed, kBadElement, kBadRule}},
      // A later element that fails leaves the capture's "}" missing.
      {R"(rule:{ <"x"> ( <"a"> .. <"b"> | <"c"> ) };)", {kMixed, kBadElement, kMissingCurly}},
      {R"(rule:{ !( <"a"> | <"b"> ) };)", {kBadNegation, kBadRule}},
      {R"(rule:{ !( ( <"a"> ) ) };)", {kBadElement, kBadRule}},
      {R"(rule:{ Person[ <"a"> | <"b"> ] };)", {"Missing closing bracket ']'", kBadRule}},
      {R"(rule:{ Person@( k="v" <"a"> };)", {"Missing closing bracket ')'", kBadRule}},
      // The ")" of a round group is read with its closure as one unit.
      {R"(rule:{ ( <"a"> <"b"> };)", {kBadElement, kBadRule}},
      // No closure after blanks: the "+" begins a property without a name.
      {R"(rule:{ ( <"a"> ) + };)",
       {"Properties should be in lowercase in strict mode.", kMissingCurly}},
      {"rule:{ };", {kBadRule}},
      {R"(rule:{ <"a"> } = ;)", {kBadRule}},
      {R"(rules:{ <"a"> };)", {kBadRule}},
      {R"(rule:{ <"a"> })", {kBadRule}},
  };
  for (Case const& c : cases) {
    auto const parsed = parse_source(c.source);
    EXPECT_EQ(parsed.errors(), c.errors) << c.source;
    EXPECT_FALSE(parsed.result.ok) << c.source;
    EXPECT_TRUE(parsed.result.root.statements.empty()) << c.source;
  }
}

// Both reports are at the "|" that mixes the operators.
TEST(DomainParserTest, MixedOperatorsReportAtTheOperator) {
  // Counting from 1, the "|" is column 25: it follows `rule:{ ( <"a"> .. <"b"> ` (24 characters).
  auto const parsed = parse_source("rule:{ ( <\"a\"> .. <\"b\"> | <\"c\"> ) };");
  // This check comes first so that a shorter record list fails instead of being indexed out of
  // range.
  ASSERT_GE(parsed.records.size(), 2u);
  EXPECT_EQ(parsed.records[0].message, "Cannot mix operators in a group '()'");
  EXPECT_EQ(parsed.records[0].line, 1);
  EXPECT_EQ(parsed.records[0].column, 25);
  EXPECT_EQ(parsed.records[1].message, kBadElement);
  EXPECT_EQ(parsed.records[1].line, 1);
  // At the "|" left unread.
  EXPECT_EQ(parsed.records[1].column, 25);
}

// Each broken statement gives exactly the listed errors and leaves no statement; `ok` is not
// checked here.
TEST(DomainParserTest, StatementErrors) {
  struct Case {
    std::string source;
    Errors errors;
  };
  // The syntax hint the lexicon parser files when the "=" or the input type is wrong.
  char const kBadLexicon[] =
      "Error in lexicon statement, syntax: 'lexicon:{ entry, ... } = Annotation;'";
  std::vector<Case> const cases = {
      {"lexicon {a} = Xx;", {"Missing ':' after keyword"}},
      {"lexicon(input=\"stem\"):{a} = Xx;", {"Missing ':' after keyword"}},
      {"lexicon: a} = Xx;", {"Missing '{' after keyword"}},
      {"lexicon:{ a } = Xx", {"Missing ';' or '@' for attributes"}},
      {"lexicon:{ a+ } = Xx;",
       {"Invalid regular expression character, if you want to use this character as is you will "
        "need to escape it",
        kMissingCurly}},
      {"lexicon:(input=\"lemmas\"){ a } = Xx;",
       {"Invalid lexicon input type, [ literal, stem, normalized_literal, normalized_stem, "
        "component, head ]",
        kBadLexicon}},
      {"lexicon:{ a } Xx;", {kBadLexicon}},
      {"chain [ rule:{ <\"a\"> };", {"Invalid chain syntax , ex: chain [ ... ] "}},
      {"namespace a { rule:{ <\"a\"> };", {"Invalid namespace syntax ex: namespace my_name {...}"}},
      {"namespace a { on X : { scope = \"sentence\" }; }",
       {"Invalid namespace syntax ex: namespace my_name {...}"}},
      {"namespace a { define: x = y; }", {"Invalid namespace syntax ex: namespace my_name {...}"}},
      {"namespace { }", {"Invalid namespace syntax ex: namespace my_name {...}"}},
      // A broken first statement leaves nothing, whatever follows.
      {"rule:{ <\"a\"> }\nrule:{ <\"b\"> };", {kBadRule}},
  };
  // The same loop shape as RuleBodyErrors, but only errors and emptiness are checked.
  for (Case const& c : cases) {
    auto const parsed = parse_source(c.source);
    EXPECT_EQ(parsed.errors(), c.errors) << c.source;
    EXPECT_TRUE(parsed.result.root.statements.empty()) << c.source;
  }
}

TEST(DomainParserTest, UnreadableTextIsReportedOnceFromItsFirstCharacter) {
  std::string const text =
      "rule:{ <\"a\"> };\n"
      "lexicon:{ a } = Xx;\n"
      "  rul: {\"a\"};\n"
      "rule:{ <\"b\"> };\n";
  auto const parsed = parse_source(text);
  EXPECT_EQ(parsed.result.root.statements.size(), 2u);
  ASSERT_EQ(parsed.records.size(), 1u);
  EXPECT_EQ(parsed.records[0].message, "Invalid statement:rul: {\"a\"};");
  EXPECT_EQ(parsed.records[0].line, 3);
  EXPECT_EQ(parsed.records[0].column, 3);
  EXPECT_FALSE(parsed.result.ok);

  // A line comment without a line end is no white space.
  auto const comment = parse_source("rule:{ <\"a\"> };\n// last");
  EXPECT_EQ(comment.errors(), Errors{"Invalid statement:// last"});
  EXPECT_EQ(comment.result.root.statements.size(), 1u);
  auto const block = parse_source("rule:{ <\"a\"> }; /* open");
  EXPECT_EQ(block.errors(), Errors{"Invalid statement:/* open"});

  // A later broken statement is reported by its own rule; the fallback
  // files nothing more.
  auto const later = parse_source("rule:{ <\"a\"> };\nrule:{ <\"b\"> | <\"c\"> };\nxyz");
  EXPECT_EQ(later.errors(), Errors{kMissingCurly});
  EXPECT_EQ(later.result.root.statements.size(), 1u);
}

TEST(DomainParserTest, StatementKinds) {
  std::string const text =
      "/* c */\n"
      "// d\n"
      "  rule:{ <\"a\"> };\n"
      "namespacefoo { namespace bar_1 { rule:{ <\"b\"> }; } chain [ rule:{ <\"c\"> }; ] }\n"
      "lexicon:{} = Aa;\n"
      "lexicon:{a,,b} = Bb;\n"
      "lexicon:{,a,} = Cc;\n"
      "lexicon:(input=\"stem\"){ haus : h } = Dd@(k=\"v\");\n"
      "on X : { scope = \"sentence\" };\n"
      "define: v = w;\n"
      "@test: x\n";
  auto const parsed = parse_source(text);
  EXPECT_EQ(parsed.errors(), Errors());
  auto const& statements = parsed.result.root.statements;
  // The nested namespace and the chain count inside "foo", so there are 9 top-level statements.
  ASSERT_EQ(statements.size(), 9u);
  EXPECT_EQ(boost::get<node::Rule>(statements[0]).line, 3);

  auto const& outer = boost::get<node::Namespace>(statements[1]);
  EXPECT_EQ(outer.name, "foo");
  ASSERT_EQ(outer.statements.size(), 2u);
  EXPECT_EQ(boost::get<node::Namespace>(outer.statements[0]).name, "bar_1");
  // "chain [ ... ]" parses into a PriorityGroup that holds its rules.
  EXPECT_EQ(boost::get<node::PriorityGroup>(outer.statements[1]).statements.size(), 1u);

  std::vector<std::size_t> counts;
  // Statements 2 to 5 are the four lexicons; empty entries from stray commas are dropped: "{}"
  // gives 0 entries, "{a,,b}" 2 and "{,a,}" 1.
  for (std::size_t i = 2; i < 6; ++i) {
    counts.push_back(boost::get<node::Lexicon>(statements[i]).entries.size());
  }
  EXPECT_EQ(counts, (std::vector<std::size_t>{0, 2, 1, 1}));
  auto const& lexicon = boost::get<node::Lexicon>(statements[5]);
  EXPECT_EQ(lexicon.line, 8);
  // The attribute value is kept with its quotes.
  EXPECT_EQ(lexicon.attributes, (qor::AttributeList{{"input", "\"stem\""}}));
  EXPECT_EQ(lexicon.target.uri(), "Dd");
  // In "haus : h" the part after the colon is stored as the entry's value.
  EXPECT_EQ(lexicon.entries[0].value, "h");
  EXPECT_EQ(lexicon.entries[0].location.position(), 8u);

  // which() is the index of the alternative in the statement variant, so reordering that variant's
  // alternatives breaks these three checks.
  EXPECT_EQ(statements[6].which(), 6);  // AnnotationDefinition
  EXPECT_EQ(statements[7].which(), 5);  // Variable
  EXPECT_EQ(statements[8].which(), 7);  // StatementDecorator
}

// Empty input, blanks only, comments only, or line ends alone must all give `ok`, no statements
// and no records; here the line comment ends with "\n", unlike the failing case above.
TEST(DomainParserTest, EmptySourcesGiveAnEmptyRoot) {
  for (std::string text : {"", " \t\r\n", "/* a */ // b\n", "\n\r"}) {
    auto const parsed = parse_source(text);
    EXPECT_TRUE(parsed.result.ok) << text;
    EXPECT_TRUE(parsed.result.root.statements.empty()) << text;
    EXPECT_TRUE(parsed.records.empty()) << text;
  }
}

// Brackets of a rule body and namespace braces nest 128 deep at most; deeper
// input stops at once instead of exhausting the stack.
TEST(DomainParserTest, NestingDepthIsBounded) {
  // The body's braces are one level, so depth 128 uses 127 parentheses.
  auto const nested_groups = [](int depth) {
    // The body's own braces count as one level.
    return "rule:{ " + std::string(depth - 1, '(') + "<\"a\">" + std::string(depth - 1, ')') +
           " };";
  };
  auto const deepest = parse_source(nested_groups(128));
  EXPECT_TRUE(deepest.result.ok);
  EXPECT_EQ(deepest.errors(), Errors());

  char const kTooDeep[] = "Nesting too deep, more than 128 levels.";
  // One level more must give exactly one error and nothing else.
  EXPECT_EQ(parse_source(nested_groups(129)).errors(), Errors{kTooDeep});

  std::string captures = "rule:";
  // Captures and concept brackets share one depth count: 129 openings with nothing closed.
  for (int i = 0; i < 129; ++i) captures += i % 2 == 0 ? "{ <\"a\"> " : "Person[ ";
  EXPECT_EQ(parse_source(captures).errors(), Errors{kTooDeep});

  // The body braces, 127 groups and the negation group make 129 levels.
  std::string const negation = "rule:{ " + std::string(127, '(') + "!( <\"a\"> )";
  EXPECT_EQ(parse_source(negation).errors(), Errors{kTooDeep});

  std::string namespaces;
  // Namespace braces count against the same limit.
  for (int i = 0; i < 200; ++i) namespaces += "namespace n {";
  auto const deep_namespaces = parse_source(namespaces);
  EXPECT_EQ(deep_namespaces.errors(), Errors{kTooDeep});
  EXPECT_TRUE(deep_namespaces.result.root.statements.empty());

  // 100000 open brackets still give a single report rather than one per level, and parsing stops.
  auto const flood = parse_source("rule:{ " + std::string(100000, '('));
  EXPECT_EQ(flood.errors(), Errors{kTooDeep});
  EXPECT_FALSE(flood.result.ok);
}

}  // namespace
