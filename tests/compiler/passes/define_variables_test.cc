/*
 * Exercises the variable pass: parse_define_data enters "define: name = value;" statements into a
 * VariableTable and resolves each value as it is entered, resolve_variables and
 * substitute_variables replace "${name}" references in raw text, and collect_variables and
 * CollectVariables fill one table from many sources. Every test binds a BoundBlackboard first,
 * because these functions file their diagnostics to the bound blackboard and not to an argument.
 * The records helper reads them back by source name. Diagnostics of the calls here are read under
 * "a.zek", even when parse_define_data is given another file name.
 */
#include "compiler/passes/define_variables.h"

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/diagnostics.h"
#include "compiler/frontend/results.h"
#include "foundation/exception.h"
#include "foundation/input_pool.h"
#include "foundation/logging.h"
#include "support/compiler_blackboard.h"
#include "support/log_capture.h"
#include "support/threaded_runs.h"

namespace {

using qor::compiler::CollectVariables;
using qor::compiler::DiagnosticsInfo;
using qor::compiler::VariableTable;
using qor::compiler::ast::node::LocationValue;
using qor::compiler::ast::node::ResolveLocationResult;
using zentak_test::BoundBlackboard;
using zentak_test::LogCapture;

// "line,column,code: message" of every record of `source`.
std::vector<std::string> records(qor::compiler::Blackboard const& blackboard,
                                 std::string const& source) {
  std::vector<std::string> out;
  auto const found = blackboard.error_info->sinks.find(source);
  // find is used instead of operator[], so asking about a source with no records neither adds a
  // sink nor fails; it gives an empty list.
  if (found == blackboard.error_info->sinks.end()) return out;
  for (DiagnosticsInfo const& record : found->second) {
    // The diagnostic type comes first, so a record reads, e.g., "error 1,7,0: Variable ${zz} has
    // not been defined.".
    out.push_back(qor::compiler::diagnostic_type_to_string(record) + " " +
                  std::to_string(record.line) + "," + std::to_string(record.column) + "," +
                  std::to_string(record.code) + ": " + record.message);
  }
  return out;
}

VariableTable table_of(std::vector<std::pair<std::string, std::string>> const& values) {
  // Only name, value and length are set, length being the byte count of the value ("x y" gives 3);
  // position and filename keep their defaults.
  VariableTable table;
  for (auto const& [name, value] : values) {
    table[name].name = name;
    table[name].value = value;
    table[name].length = value.size();
  }
  return table;
}

// The values of a table, "name=value" in name order.
std::vector<std::string> values(VariableTable const& table) {
  std::vector<std::string> out;
  for (auto const& [name, definition] : table) out.push_back(name + "=" + definition.value);
  return out;
}

TEST(ResolveVariablesTest, TextsAgainstOneVariable) {
  VariableTable const table = table_of({{"ab", "x y"}});
  struct Case {
    std::string text;
    int count;
    std::string resolved;
    bool complete;
    std::vector<std::string> diagnostics;
  };
  std::string const undefined = "Variable ${zz} has not been defined.";
  // The count includes the reference that stops resolution, whether it is undefined or written
  // with round brackets, and nothing after it is looked at. The text then ends at the last
  // substituted value, so "${ab} ${zz}" gives "x y" without the space, and a text with no
  // substitution gives "". A failing reference is reported at the column of its "$": "${ab} " is
  // six bytes, so ${zz} is at 7. A tab moves to the next column 4k+1, so "\t${zz}" is at column 5.
  // "${a}" and "${_ab}" are not counted at all.
  std::vector<Case> const cases = {
      {"", 0, "", true, {}},
      {"a b c", 0, "", true, {}},
      {"x ${ab} z", 1, "x x y z", true, {}},
      {"${a} ${_ab}", 0, "", true, {}},
      {"${ab}${ab}", 2, "x yx y", true, {}},
      {"${ab} ${zz}", 2, "x y", false, {"error 1,7,0: " + undefined}},
      {"${ab} ${zz} ${ab}", 2, "x y", false, {"error 1,7,0: " + undefined}},
      {"l1\nl2\n\t${zz}", 1, "", false, {"error 3,5,0: " + undefined}},
      {"$(ab)",
       1,
       "",
       false,
       {"error 1,1,0: Variables are defined with curly brackets. $(ab) -> ${ab}"}},
      {"${ab}\n$(no)",
       2,
       "x y",
       false,
       {"error 2,1,0: Variables are defined with curly brackets. $(no) -> ${no}"}},
      // Resolution works on the raw text: comments and literals too.
      {"// ${ab}\n<\"${ab}\">", 2, "// x y\n<\"x y\">", true, {}},
  };
  for (Case const& c : cases) {
    // A fresh blackboard per case, so each case's expected diagnostics hold only its own records.
    BoundBlackboard const bound;
    ResolveLocationResult const result = qor::compiler::resolve_variables(c.text, table);
    EXPECT_EQ(result.count, c.count) << c.text;
    EXPECT_EQ(result.text, c.resolved) << c.text;
    EXPECT_EQ(result.complete, c.complete) << c.text;
    EXPECT_EQ(records(*bound.blackboard, "a.zek"), c.diagnostics) << c.text;
  }
}

TEST(ResolveVariablesTest, LocationsFollowTheSubstitutions) {
  BoundBlackboard const bound;
  VariableTable const table = table_of({{"ab", "x y"}, {"lg", "0123456789"}});
  ResolveLocationResult const result = qor::compiler::resolve_variables("x ${ab} ${lg}!", table);
  ASSERT_TRUE(result.complete);
  EXPECT_EQ(result.text, "x x y 0123456789!");
  // The running total of reference minus value length goes negative once a
  // value is longer than its reference.
  std::vector<std::pair<std::uint64_t, LocationValue>> const expected = {
      {0, 0}, {1, std::string("ab")}, {4, 2}, {5, std::string("lg")}, {15, -3}};
  // Name entries stand one byte before their value in "x x y 0123456789!" (offsets 1 and 5), and
  // number entries at the value's last byte (4 and 15). The numbers are 5 - 3 = 2 after ${ab} and
  // 2 + (5 - 10) = -3 after ${lg}.
  EXPECT_EQ(result.locations, expected);
  std::ostringstream rendered;
  // A name prints as itself and a number in signed decimal, so the two entries render as "ab" and
  // "-3".
  rendered << result.locations[1].second << result.locations[4].second;
  EXPECT_EQ(rendered.str(), "ab-3");
}

TEST(ResolveVariablesTest, ExpansionBeyondTheLimitStops) {
  BoundBlackboard const bound;
  std::string const mebibyte(1 << 20, 'x');
  VariableTable const table = table_of({{"mb", mebibyte}});
  std::string text = "a\n";
  for (int i = 0; i < 17; ++i) text += "${mb}";
  ResolveLocationResult const result = qor::compiler::resolve_variables(text, table);
  EXPECT_FALSE(result.complete);
  EXPECT_LE(result.text.size(), qor::compiler::kMaxResolvedTextSize);
  EXPECT_EQ(records(*bound.blackboard, "a.zek"),
            (std::vector<std::string>{
                "error 2,76,0: Variable ${mb} expands the text beyond 16777216 bytes."}));

  // A text that is long already may still shrink.
  std::string const long_text = std::string(qor::compiler::kMaxResolvedTextSize, 'y') + "${mb}";
  VariableTable const short_value = table_of({{"mb", "z"}});
  // The text is kMaxResolvedTextSize + 5 bytes and resolves to kMaxResolvedTextSize + 1. That is
  // still above the limit, yet the result is complete, since this substitution makes the text 4
  // bytes shorter.
  ResolveLocationResult const shrunk = qor::compiler::resolve_variables(long_text, short_value);
  EXPECT_TRUE(shrunk.complete);
  EXPECT_EQ(shrunk.text.size(), qor::compiler::kMaxResolvedTextSize + 1);
}

// A value at the very start, an empty value, a tab after a value and a
// later line: every resolved byte gets the column of the file, a value's
// bytes that of its "$".
TEST(SubstituteVariablesTest, WrittenSourceGivesTheColumnsOfTheFile) {
  BoundBlackboard const bound;
  VariableTable const table = table_of({{"ab", "x y"}, {"ee", ""}, {"lg", "0123456789"}});
  std::string text = "${ab}\t${ee}x\n  ${lg}y";
  std::optional<qor::compiler::WrittenSource> written;
  // substitute_variables rewrites `text` in place and, when something is substituted, sets
  // `written` to map resolved offsets back to columns of the file.
  ASSERT_TRUE(qor::compiler::substitute_variables(text, table, &written));
  ASSERT_EQ(text, "x y\tx\n  0123456789y");
  ASSERT_TRUE(written.has_value());
  struct Case {
    char resolved;
    std::size_t offset;
    std::int32_t column;
  };
  for (Case const& c : std::vector<Case>{
           {'x', 0, 1}, {'y', 2, 1}, {'\t', 3, 6}, {'x', 4, 14}, {'0', 8, 3}, {'9', 17, 3},
           {'y', 18, 8}}) {
    EXPECT_EQ(text[c.offset], c.resolved) << c.offset;
    EXPECT_EQ(written->column(c.offset), c.column) << c.offset;
  }
  // Nothing to substitute: no map.
  std::string plain = "x";
  std::optional<qor::compiler::WrittenSource> none;
  EXPECT_TRUE(qor::compiler::substitute_variables(plain, table, &none));
  EXPECT_FALSE(none.has_value());
}

TEST(SubstituteVariablesTest, ReplacesAndLogsOnlyWhatChanged) {
  BoundBlackboard const bound;
  VariableTable const table = table_of({{"ab", "x y"}});
  LogCapture const log(qor::wlog::kCompiler);

  std::string plain = "rule:{ <\"a\"> };";
  // No `written` argument here; a text without references is left as it is and nothing is logged
  // at trace level.
  EXPECT_TRUE(qor::compiler::substitute_variables(plain, table));
  EXPECT_EQ(plain, "rule:{ <\"a\"> };");
  EXPECT_THAT(log.texts(qor::wlog::kTrace), ::testing::IsEmpty());

  std::string text = "rule:{ <\"${ab}\"> };\n// ${ab}";
  EXPECT_TRUE(qor::compiler::substitute_variables(text, table));
  EXPECT_EQ(text, "rule:{ <\"x y\"> };\n// x y");
  // One trace line holds the whole resolved text, with the literal and the comment.
  EXPECT_EQ(log.texts(qor::wlog::kTrace),
            (std::vector<std::string>{"Resolved Data [rule:{ <\"x y\"> };\n// x y]"}));

  std::string broken = "${ab} ${zz}";
  // On failure the text keeps its original bytes, references and all, and no further trace line is
  // written, so the count stays at 1.
  EXPECT_FALSE(qor::compiler::substitute_variables(broken, table));
  EXPECT_EQ(broken, "${ab} ${zz}");
  EXPECT_EQ(log.texts(qor::wlog::kTrace).size(), 1u);
}

TEST(DefineDataTest, DefinitionsAreResolvedWhenEntered) {
  BoundBlackboard const bound;
  VariableTable table;
  qor::compiler::parse_define_data(*bound.blackboard,
                                   "define : city = b c ;\n"
                                   "define: joined = x \r\n  y  \n;\n"
                                   "rule:{ <\"a\"> };\n"
                                   "define: town = ${city}x;\n"
                                   "namespace n { define: dollar = $; }\n"
                                   // The first pass forms "${city}", the second resolves it.
                                   "define: formed = ${dollar}{city}!;",
                                   table, "one.zek");
  // Spaces around a value are dropped, and so are line breaks inside it, but the spaces beside
  // them stay ("x \r\n  y" becomes "x   y"). Rule statements are skipped, and a define inside a
  // namespace is entered under its bare name. Values resolve in source order against the table so
  // far.
  EXPECT_EQ(values(table), (std::vector<std::string>{"city=b c", "dollar=$", "formed=b c!",
                                                     "joined=x   y", "town=b cx"}));
  // town's value "b cx" is 4 bytes.
  EXPECT_EQ(table.at("town").length, 4u);
  EXPECT_EQ(table.at("town").position, 0u);
  EXPECT_EQ(table.at("town").filename, "one.zek");
  EXPECT_THAT(records(*bound.blackboard, "a.zek"), ::testing::IsEmpty());

  std::ostringstream rendered;
  // Entries print as "key: (value);" in key order; the other brace fields do not show.
  rendered << VariableTable{{"a", {0, 1, "a", "x", "f"}}, {"b", {0, 1, "b", "y", "f"}}};
  EXPECT_EQ(rendered.str(), "a: (x);b: (y);");
}

TEST(DefineDataTest, AFailingReferenceCutsTheValue) {
  BoundBlackboard const bound;
  VariableTable table;
  qor::compiler::parse_define_data(*bound.blackboard,
                                   "define: early = lost ${late} lost too;\n"
                                   "define: late = x;\n"
                                   "define: mixed = ${late}-${none} rest;",
                                   table, "one.zek");
  // early refers to late before late is entered, so its value is cut to what resolved before the
  // failing reference, here nothing. mixed keeps "x" and drops the "-" and " rest" around ${none}.
  // Each error stands at the line of its define, column 1, not at the reference.
  EXPECT_EQ(values(table), (std::vector<std::string>{"early=", "late=x", "mixed=x"}));
  EXPECT_EQ(records(*bound.blackboard, "a.zek"),
            (std::vector<std::string>{"error 1,1,0: Variable ${late} has not been defined.",
                                      "error 3,1,0: Variable ${none} has not been defined."}));
}

TEST(DefineDataTest, EmptyAndBrokenSources) {
  BoundBlackboard const bound;
  VariableTable table;
  // A record is filed under "a.zek" before the call, to check that the call does not clear it.
  qor::compiler::compiler_error("kept", 1, 1, "", 0);
  // An empty text is not scanned: the earlier diagnostics stay.
  EXPECT_FALSE(qor::compiler::parse_define_data(*bound.blackboard, "", table, "one.zek").ok);
  EXPECT_EQ(records(*bound.blackboard, "a.zek").size(), 1u);
  // A scan that files an error enters nothing, not even the defines before it.
  auto const broken = qor::compiler::parse_define_data(
      *bound.blackboard, "define: a = b; define: c d;", table, "one.zek");
  // The second define lacks its "=", which fails the scan.
  EXPECT_FALSE(broken.ok);
  EXPECT_TRUE(table.empty());
}

TEST(DefineDataTest, ExpansionChainEndsAtOnce) {
  BoundBlackboard const bound;
  VariableTable table;
  std::string source = "define: v0 = xxxxxxxxxx;\n";
  // Each v_i is ten references to v_{i-1}, so its value has 10^(i+1) bytes. v6 has 10,000,000,
  // within 16777216, while v7 would need 100,000,000; its second reference already passes the
  // limit.
  for (int i = 1; i < 12; ++i) {
    source += "define: v" + std::to_string(i) + " = ";
    for (int j = 0; j < 10; ++j) source += "${v" + std::to_string(i - 1) + "}";
    source += ";\n";
  }
  qor::compiler::parse_define_data(*bound.blackboard, source, table, "one.zek");
  ASSERT_EQ(table.count("v6"), 1u);
  EXPECT_EQ(table.at("v6").value.size(), 10000000u);
  EXPECT_EQ(table.count("v7"), 0u);
  std::vector<std::string> const filed = records(*bound.blackboard, "a.zek");
  ASSERT_FALSE(filed.empty());
  // At the defines of v7 and v8, which refer to them.
  EXPECT_EQ(filed[0], "error 8,1,0: Variable ${v6} expands the text beyond 16777216 bytes.");
  EXPECT_EQ(filed[1], "error 9,1,0: Variable ${v7} has not been defined.");
}

TEST(CollectVariablesTest, ASecondDefinitionThrowsAndKeepsTheFirst) {
  BoundBlackboard const bound;
  VariableTable table;
  std::string const first_name = "first.zek";
  std::string const second_name = "second.zek";
  // CollectVariables binds a table and the name of the source it reads; each call with a name and
  // a value enters one definition.
  CollectVariables first(table, first_name);
  first({"city", "b c"});
  CollectVariables second(table, second_name);
  try {
    second({"city", "other"});
    FAIL() << "no exception";
  } catch (qor::Exception const& error) {
    // The message names both sources and the first value in brackets, and the table still holds "b
    // c".
    EXPECT_STREQ(error.what(),
                 "Variable city in second.zek is already defined in first.zek as [b c]");
  }
  EXPECT_EQ(values(table), (std::vector<std::string>{"city=b c"}));
}

TEST(CollectVariablesTest, ErrorsOfEverySourceAreKept) {
  BoundBlackboard const bound;
  qor::InputPool pool;
  pool.add_data("first.zek", "define: aa = ${zz};");
  pool.add_data("second.zek", "define: bb = 1;\nrule:{ <\"${bb}\"> };");
  pool.add_data("third.zek", "");
  VariableTable table;
  // Every source is read: an empty third.zek and a failed reference in first.zek do not stop
  // second.zek. aa is entered empty, cut at its undefined reference.
  qor::compiler::collect_variables(*bound.blackboard, pool, table);
  EXPECT_EQ(values(table), (std::vector<std::string>{"aa=", "bb=1"}));
  EXPECT_EQ(table.at("bb").filename, "second.zek");
  EXPECT_EQ(records(*bound.blackboard, "first.zek"),
            (std::vector<std::string>{"error 1,1,0: Variable ${zz} has not been defined."}));
  EXPECT_TRUE(qor::compiler::results::has_errors());
  // The JSON result carries "return" false and each record keyed by its source name, with fields
  // in name order.
  std::string const result = qor::compiler::results::to_string(*bound.blackboard);
  EXPECT_THAT(result, ::testing::StartsWith("{\"return\":false,"));
  EXPECT_THAT(result,
              ::testing::HasSubstr(
                  "\"first.zek\":[{\"column\":1,\"line\":1,\"msg\":\"Variable ${zz} has not "
                  "been defined.\",\"type\":\"error\"}]"));
}

TEST(CollectVariablesTest, ADuplicateAcrossSourcesKeepsTheDiagnostics) {
  BoundBlackboard const bound;
  // A record filed before collection, which must survive the exception.
  qor::compiler::compiler_error("before", 1, 1, "", 0);
  qor::InputPool pool;
  pool.add_data("first.zek", "define: city = b c; define: x = ${zz};");
  pool.add_data("second.zek", "define: city = d;");
  VariableTable table;
  try {
    qor::compiler::collect_variables(*bound.blackboard, pool, table);
    FAIL() << "no exception";
  } catch (qor::Exception const& error) {
    EXPECT_STREQ(error.what(),
                 "Variable city in second.zek is already defined in first.zek as [b c]");
  }
  EXPECT_EQ(records(*bound.blackboard, "a.zek").size(), 1u);
  EXPECT_EQ(records(*bound.blackboard, "first.zek").size(), 1u);
  // The blackboard keeps naming the source whose read threw.
  EXPECT_EQ(bound->source_filename(), "second.zek");
}

// Threads share the compiled reference pattern; each one files into a
// blackboard of its own.
TEST(DefineVariablesThreadsTest, CollectionAndResolutionOnManyThreads) {
  std::vector<std::string> const sources = {
      "define: city = b c;\ndefine: town = ${city}x;\nrule:{ <\"${town}\"> };",
      "define: a1 = $;\ndefine: a2 = ${a1}{a1}{a1};\n${a2} ${zz}",
      "define: name = x;\n$(name) ${name}", "no references at all"};
  // Each call builds its own blackboard and table, so runs on different threads file into separate
  // records. The answer joins the resolved text, the reference count and every diagnostic.
  auto const run = [&sources](std::size_t i) {
    BoundBlackboard const bound;
    VariableTable table;
    std::string const filename = "s.zek";
    qor::compiler::parse_define_data(*bound.blackboard, sources[i], table, filename);
    // The whole source is resolved, define statements included, against the table just filled.
    ResolveLocationResult const resolved = qor::compiler::resolve_variables(sources[i], table);
    std::string answer = resolved.text + "|" + std::to_string(resolved.count) + "|";
    for (std::string const& record : records(*bound.blackboard, "a.zek")) answer += record + ";";
    return answer;
  };
  std::vector<std::string> expected;
  // The answers computed here on one thread are what every threaded run must reproduce.
  for (std::size_t i = 0; i < sources.size(); ++i) expected.push_back(run(i));
  // Collection and resolution both ran: the answers are not trivial.
  EXPECT_THAT(expected[0], ::testing::HasSubstr("<\"b cx\">"));
  zentak_test::expect_same_answers_on_threads(expected, run);
}

}  // namespace
