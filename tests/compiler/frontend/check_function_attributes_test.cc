/*
 * Checks the validation of attributes on the function calls that end a rule, such as
 * zek::anaphora, zek::filter and zek::push_att, by parsing small sources with parse_source and
 * comparing the records it files. lines() flattens each record into "type line,column message" so
 * that each case's expectation is a plain list of strings in filing order. The tests cover scope,
 * relevancy and required formats, missing attributes, the deprecated qor:: prefix and regex
 * errors. They also cover which nested captures are checked.
 */
#include "compiler/frontend/check_function_attributes.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/parsed_source.h"

namespace {

using qor::compiler::DiagnosticsInfo;
using zentak_test::parse_source;

// "type line,column message" for each record.
std::vector<std::string> lines(std::vector<DiagnosticsInfo> const& records) {
  std::vector<std::string> result;
  for (auto const& record : records) {
    // diagnostic_type_to_string gives the lowercase type name, such as "error" or "warning", that
    // the expectations and the has_error test rely on.
    result.push_back(qor::compiler::diagnostic_type_to_string(record) + " " +
                     std::to_string(record.line) + "," + std::to_string(record.column) + " " +
                     record.message);
  }
  return result;
}

TEST(CheckFunctionAttributesTest, Targets) {
  struct Case {
    std::string target;
    std::vector<std::string> diagnostics;
  };
  // kScope is filed when a scope has no colon or is too short to split. kScopeEx is filed when the
  // value splits but its parts fail: three parts in "-2:0:1", a letter in "a:0", or 99999999999,
  // which is beyond a 32-bit int.
  std::string const kScope = "error 2,1 Anaphora attribute scope is not valid. scope=\"-2:0\"";
  std::string const kScopeEx = "error 2,1 Anaphora attribute scope is not valid. ex: scope=\"-2:0\"";
  // A malformed scope ends the check of that call: scope="12" without a concept gives only kScope,
  // with no missing-concept error. A well-formed scope is followed by the other checks, with an
  // unknown-attribute warning filed before the missing-concept error. A target without zek:: or
  // qor::, such as Person@, is not checked.
  std::vector<Case> const cases = {
      {R"(zek::anaphora@(concept="P", scope="-2:0"))", {}},
      {R"(zek::anaphora@(concept="P", scope="-2::0", inherit="x"))", {}},
      {R"(zek::anaphora@(concept="P", scope="0:-1"))",
       {"error 2,1 Anaphora beginning scope is bigger then the end scope. ( begin=0 > end=-1 )"}},
      {R"(zek::anaphora@(concept="P", scope="12"))", {kScope}},
      {R"(zek::anaphora@(scope="12"))", {kScope}},
      // Four bytes with its quotes: too short to be split.
      {R"(zek::anaphora@(concept="P", scope=":0"))", {kScope}},
      {R"(zek::anaphora@(concept="P", scope=":00"))", {kScopeEx}},
      {R"(zek::anaphora@(concept="P", scope="-2:0:1"))", {kScopeEx}},
      {R"(zek::anaphora@(concept="P", scope="a:0"))", {kScopeEx}},
      {R"(zek::anaphora@(concept="P", scope="0:99999999999"))", {kScopeEx}},
      {R"(zek::anaphora@(scope="-2:0", foo="x"))",
       {"warning 2,1 Unknown anaphora attribute 'foo'",
        "error 2,1 Anaphora requires a concept attribute. ( concept=\"uri2look4\" )"}},
      {R"(zek::anaphora@(concept="P", relevancy="gender:male:0.7", required="a:b"))", {}},
      {R"(zek::anaphora@(concept="P", relevancy="gender:male"))",
       {"error 2,1 Anaphora attribute relevancy is not valid. Format: 'key:value:relevancy', Ex: "
        "relevancy=\"gender:male:0.7\""}},
      {R"(zek::anaphora@(concept="P", required="a"))",
       {"error 2,1 Anaphora attribute required is not valid. Format: 'key:value', Ex: "
        "relevancy=\"country:USA\""}},
      {R"(zek::filter@(concept="P.*", attributes="k"))", {}},
      {R"(zek::filter@(attributes="k"))",
       {"error 2,1 Missing 'concept' attribute on the 'zek::filter' function."}},
      {R"(zek::push_att@(from="a", to="b"))", {}},
      {R"(zek::push_att@(attributes="k"))",
       {"error 2,1 Missing 'from' attribute on the 'zek::push_att' function.",
        "error 2,1 Missing 'to' attribute on the 'zek::push_att' function."}},
      {R"(qor::filter@(concept="X"))",
       {"error 2,1 qor:: is deprecated use zek:: instead qor::filter' function."}},
      {R"(Person@(scope="1"))", {}},
  };
  for (Case const& c : cases) {
    std::string const text = "\nrule:{ <\"he\"> } = " + c.target + ";";
    auto const parsed = parse_source(text);
    EXPECT_EQ(lines(parsed.records), c.diagnostics) << c.target;
    // The parse should fail exactly when an error line is expected; a warning alone, as for foo,
    // leaves ok true.
    bool const has_error = std::any_of(c.diagnostics.begin(), c.diagnostics.end(),
                                       [](std::string const& line) { return line[0] == 'e'; });
    EXPECT_EQ(parsed.result.ok, !has_error) << c.target;
  }
}

// The message starts with a fixed prefix quoting the bad attribute value, followed by text from
// the regex compiler. That wording is not pinned, so only the prefix and the presence of more text
// are checked.
TEST(CheckFunctionAttributesTest, InvalidPatternQuotesTheCompilerMessage) {
  auto const parsed = parse_source(R"(rule:{ <"a"> } = zek::filter@(concept="(");)");
  ASSERT_EQ(parsed.records.size(), 1u);
  std::string const prefix =
      "The rule on the given line has a invalid regex expression in the attribute expression "
      "'\"(\"':";
  EXPECT_EQ(parsed.records[0].message.compare(0, prefix.size(), prefix), 0)
      << parsed.records[0].message;
  EXPECT_GT(parsed.records[0].message.size(), prefix.size());
  EXPECT_EQ(parsed.records[0].line, 1);
}

// Nested captures are checked below a capture whose check went on, not
// below one whose value was malformed; captures of namespaces and chains are
// checked, those of lexicons never.
TEST(CheckFunctionAttributesTest, Walk) {
  std::string const text =
      "rule:{ { <\"a\"> } = qor::x } = zek::anaphora@(concept=\"P\", scope=\"0:-1\");\n"
      "rule:{ { <\"a\"> } = qor::y } = zek::anaphora@(concept=\"P\", scope=\"1\");\n"
      "namespace n { chain [ rule:{ (Person[ { <\"a\"> } = qor::z ]) }; ] }\n"
      "lexicon:{ a } = qor::lexicon;\n";
  auto const parsed = parse_source(text);
  EXPECT_EQ(lines(parsed.records),
            (std::vector<std::string>{
                "error 1,1 Anaphora beginning scope is bigger then the end scope. ( begin=0 > "
                "end=-1 )",
                "error 1,1 qor:: is deprecated use zek:: instead qor::x' function.",
                "error 2,1 Anaphora attribute scope is not valid. scope=\"-2:0\"",
                "error 3,23 qor:: is deprecated use zek:: instead qor::z' function."}));
}

}  // namespace
