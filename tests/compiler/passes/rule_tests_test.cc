/*
 * Exercises the rule-test pass. RuleConceptsVisitor gathers the concepts a rule refers to.
 * make_test_domain_collection and make_available_concept give the domains and concepts a build
 * checks against. The runner from get_visitor_statement_decorator takes decorator statements
 * ("test", "expected", "not_expected") with the rules after them; it runs each test and files
 * notes for passes, errors for failures and a closing TestResult note under "app". The fixture
 * drives that runner over hand-built statements against a tiny installation, and the last two
 * tests run build_domain end to end with "unit_test" set and read the JSON sinks.
 */
#include "compiler/passes/rule_tests.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "compiler/builder/build_domain.h"

#include "support/ast_builder.h"
#include "support/compiler_blackboard.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/tiny_dapset.h"

namespace {

using namespace zentak_test;  // NOLINT: the builder functions

TEST(RuleConceptsVisitorTest, ReferencesAtAnyDepthButNotCaptureTargets) {
  qor::compiler::RuleConceptsVisitor visitor;
  // Takes its reference by value and returns the copy with the column set.
  auto const at_column = [](ast::RuleConcept reference, std::int32_t column) {
    reference.column = column;
    return reference;
  };
  // The con references sit at three depths: inside a concept, a group and a capture. "Target" and
  // "Place" are only capture names.
  auto const r = rule(cap({con("Person", {at_column(con("Name"), 5), tok("x")}),
                           grp({cap({con("City")}, "Place"), op(ast::RuleOperator::alternative),
                                tok("y")}),
                           at_column(con("Name"), 9)},
                          "Target"),
                      3);
  qor::compiler::ast::Visitor<qor::compiler::RuleConceptsVisitor>{visitor}(r);
  std::set<std::string> uris;
  // Only the keys are compared; each concept is kept once however often it is referred to.
  for (auto const& [uri, reference] : visitor.concepts) uris.insert(uri);
  EXPECT_EQ(uris, (std::set<std::string>{"City", "Name", "Person"}));
  // A concept referred to twice is reported at its first reference.
  EXPECT_EQ(visitor.concepts.at("Name")->column, 5);
}

TEST(RuleTestDomainsTest, WithoutEngineTheBuiltDomainIsListedButNothingIsLoaded) {
  BoundBlackboard const bound;
  bound->domain_file = "/tmp/x/tests.dom";
  bound->test_domains = {"other.dom"};
  // No "language" is set, so no domain is loaded. The built domain file is still appended after
  // the listed test domains, and "Sentence" alone is available.
  auto const domains = qor::compiler::make_test_domain_collection(*bound.blackboard);
  EXPECT_TRUE(domains.empty());
  EXPECT_EQ(bound->test_domains, (std::vector<std::string>{"other.dom", "/tmp/x/tests.dom"}));
  EXPECT_EQ(qor::compiler::make_available_concept(*bound.blackboard, domains),
            std::set<std::string>{"Sentence"});
}

// A runner over the tiny installation, whose geo.dom stands for the domain
// just built: its rule "John Zorvex" = Person is geo.zek's line 2.
class RuleTestRunnerTest : public ::testing::Test {
 protected:
  // Records under geo.zek and "app": "type code line: message". The
  // fixture names its rules "file:/geo.zek:<line>".
  std::vector<std::string> run(ast::Statements statements,
                               std::vector<std::string> test_domains = {}) {
    // The JSON text gives the language, and "geo.zek" names the source the records are filed
    // under.
    BoundBlackboard const bound(R"({"language":"tiny"})", "geo.zek");
    // Every bit is set, so no diagnostic code is masked.
    bound->code_mask = ~std::uint64_t{0};
    bound->domain_file = tiny_.file("geo.dom");
    bound->test_domains = std::move(test_domains);
    // Every test drives the runner in the same order: open, collect over the root, close,
    // finalize.
    auto const runner = qor::compiler::get_visitor_statement_decorator(*bound.blackboard);
    runner->open("geo.zek");
    runner->collect(root(std::move(statements)));
    runner->close("geo.zek");
    runner->finalize();
    std::vector<std::string> out;
    // "geo.zek" is read before "app", so the TestResult summary filed under "app" is the last
    // record.
    for (char const* sink : {"geo.zek", "app"}) {
      for (auto const& record : bound->error_info->sinks[sink]) {
        out.push_back(qor::compiler::diagnostic_type_to_string(record) + " " +
                      std::to_string(record.code) + " " + std::to_string(record.line) + ": " +
                      record.message);
      }
    }
    return out;
  }

  // A position on `line` of a source.
  static qor::compiler::SourceIterator at_line(int line) {
    static std::string const kLines(99, '\n');
    // Advancing over line - 1 newlines leaves the iterator on line `line`; at_line(6), for
    // example, is past five.
    return std::next(qor::compiler::SourceIterator(kLines.begin()), line - 1);
  }

  static ast::Statement decorator(std::string keyword, std::string text, int line = 1) {
    return ast::StatementDecorator{std::move(keyword), std::move(text), at_line(line)};
  }

  // tiny_ is declared before root_, and members initialise in declaration order, so ZENTAK_ROOT is
  // set to an installation that already exists.
  TinyDapset const tiny_;
  ScopedEnv const root_{"ZENTAK_ROOT", tiny_.root().c_str()};
};

TEST_F(RuleTestRunnerTest, PassingTestAndConceptCheck) {
  ast::RuleConcept foo = con("Foo");
  foo.location = at_line(6);
  auto const records =
      run({decorator("test", "John Zorvex lives in New York."),
           decorator("expected", "John Zorvex = Person"), decorator("not_expected", "Animal"),
           rule(cap({tok("John"), tok("Zorvex")}, "Person"), 2),
           rule(cap({con("City"), foo, con("Sentence")}, "Where"), 5)});
  // The test's records at its decorator, the unknown concept at its
  // reference.
  EXPECT_EQ(records,
            (std::vector<std::string>{
                "note 0 1: @test(ok): John Zorvex lives in New York.",
                "note 0 1:   @expected(ok): { John Zorvex } = Person;",
                "note 0 1:   @not_expected(ok): Animal; has been filterd.",
                "error 0 6:  Concept 'Foo' is not found in project or in the dependencies of the "
                "project or you meant 'Foo' to be a literal or a stem.",
                "note 0 -1: TestResult: 2 rules, 1 tests, 0 failed"}));
}

TEST_F(RuleTestRunnerTest, AnotherRulesConceptFailsTheTest) {
  auto const records = run({decorator("test", "John Zorvex", 2),
                            rule(cap({tok("John"), tok("Zorvex")}, "Person"), 3)});
  ASSERT_EQ(records.size(), 7u);
  EXPECT_EQ(records[0], "error 0 2: @test(failed): John Zorvex");
  EXPECT_EQ(records[1], "error 0 2:   @expected(failed): { John Zorvex } = Person;");
  EXPECT_EQ(records[2], "warning 512 2:     Found overlapping rule : file:/geo.zek:2");
  EXPECT_EQ(records[3], "warning 512 2:     Rule matches but from rule : [file:/geo.zek:2,]");
  EXPECT_EQ(records[4], "error 0 2:   @match(failed): rule:{ \"John\" \"Zorvex\" }= Person ");
  // The match trace opens with the sentence span s(0,11), "John Zorvex" being 11 bytes, and holds
  // the token "Zorvex" at bytes 5 to 11.
  EXPECT_EQ(records[5].rfind("error 0 2: \n  s(0,11)\n", 0), 0u) << records[5];
  EXPECT_NE(records[5].find("\n    t(5,11) \"Zorvex\" "), std::string::npos) << records[5];
  EXPECT_EQ(records[6], "note 0 -1: TestResult: 1 rules, 1 tests, 1 failed");
}

TEST_F(RuleTestRunnerTest, DependenciesOfTestDomainsAreAvailableAndReadOnce) {
  // X, Y and Z are found through the two test domains; only Nope is unknown.
  auto const records = run({rule(cap({con("X"), con("Y"), con("Z"), con("Nope")}, "W"), 1)},
                           {"pipe_y", "pipe_z"});
  EXPECT_EQ(records,
            (std::vector<std::string>{
                "error 0 1:  Concept 'Nope' is not found in project or in the dependencies of "
                "the project or you meant 'Nope' to be a literal or a stem.",
                "note 0 -1: TestResult: 1 rules, 0 tests, 0 failed"}));
}

TEST_F(RuleTestRunnerTest, CompileWithUnitTestReportsEveryOutcome) {
  TempDir const dir;
  std::string const source = dir.file("tests.zek");
  std::string const target = dir.file("tests.dom");
  std::ofstream(source) << "@test: John Zorvex lives in New York.\n"
                           "@expected: John Zorvex = Person\n"
                           "@not_expected: Animal\n"
                           "rule: { \"John\" <+nf> } = Person;\n"
                           "@test: the\n"
                           "rule: { \"dog\" } = Animal;\n"
                           "lexicon: { New York } = City@(kind=\"city\");\n"
                           "rule: { \"in\" Foo } = Where;\n";
  nlohmann::json options{{"input_files", source},
                         {"output_file", target},
                         {"unit_test", "true"},
                         {"language", "tiny"}};
  // build_domain takes and returns JSON text. "return" is false because errors were filed, yet the
  // domain file is still written.
  auto const result = nlohmann::json::parse(qor::compiler::build_domain(options.dump()));
  EXPECT_EQ(result["return"], false) << result;
  EXPECT_TRUE(std::filesystem::exists(target));
  std::vector<std::string> records;
  for (auto const& record : result["sink"][source]) {
    // Each record becomes "type line:column msg", with "coded" marking records that carry a code
    // field.
    records.push_back(record["type"].get<std::string>() + " " + record["line"].dump() + ":" +
                      record["column"].dump() + (record.contains("code") ? " coded " : " ") +
                      record["msg"].get<std::string>());
  }
  ASSERT_EQ(records.size(), 8u) << result;
  // Each test at its "@test", the unknown concept at its reference.
  EXPECT_EQ(records[0], "note 1:1 @test(ok): John Zorvex lives in New York.");
  EXPECT_EQ(records[1], "note 1:1   @expected(ok): { John Zorvex } = Person;");
  EXPECT_EQ(records[2], "note 1:1   @not_expected(ok): Animal; has been filterd.");
  // The second test has no "expected" decorator and takes the next rule, "dog" = Animal, as its
  // expectation; "the" does not match it.
  EXPECT_EQ(records[3], "error 5:1 @test(failed): the");
  EXPECT_EQ(records[4], "error 5:1   @expected(failed): { the } = Animal;");
  EXPECT_EQ(records[5], "error 5:1   @match(failed): rule:{ \"dog\" }= Animal ");
  EXPECT_EQ(records[6].rfind("error 5:1 \n  s(0,3)", 0), 0u) << records[6];
  // Column 14 is where Foo starts in "rule: { \"in\" Foo } = Where;".
  EXPECT_EQ(records[7],
            "error 8:14  Concept 'Foo' is not found in project or in the dependencies of the "
            "project or you meant 'Foo' to be a literal or a stem.");
  EXPECT_EQ(result["sink"]["app"].back()["msg"], "TestResult: 3 rules, 2 tests, 1 failed");

  // With code 0x400 ignored, the rebuild files no note under the source.
  options["ignore_codes"] = "0x400";
  options["force"] = "true";
  auto const quiet = nlohmann::json::parse(qor::compiler::build_domain(options.dump()));
  for (auto const& record : quiet["sink"][source]) EXPECT_NE(record["type"], "note") << record;
}

// Without "language" there is no engine: only "Sentence" is available, and
// a test can only report that it cannot run.
TEST_F(RuleTestRunnerTest, CompileWithoutLanguageChecksConceptsAgainstSentence) {
  TempDir const dir;
  std::string const source = dir.file("plain.zek");
  // Sentence alone is available, so City is reported and Sentence is not.
  std::ofstream(source) << "rule: { City Sentence } = Where;\n";
  nlohmann::json options{
      {"input_files", source}, {"output_file", dir.file("plain.dom")}, {"unit_test", "true"}};
  auto const result = nlohmann::json::parse(qor::compiler::build_domain(options.dump()));
  EXPECT_EQ(result["return"], false) << result;
  ASSERT_EQ(result["sink"][source].size(), 1u) << result;
  EXPECT_EQ(result["sink"][source][0]["msg"],
            " Concept 'City' is not found in project or in the dependencies of the project or "
            "you meant 'City' to be a literal or a stem.");
  EXPECT_EQ(result["sink"]["app"].back()["msg"], "TestResult: 1 rules, 0 tests, 0 failed");

  // Opening the stream again truncates the source and rewrites it.
  std::ofstream(source) << "@test: the dog\nrule: { \"dog\" } = Animal;\n";
  options["force"] = "true";
  auto const untestable = nlohmann::json::parse(qor::compiler::build_domain(options.dump()));
  EXPECT_EQ(untestable["return"], false) << untestable;
  // A test cannot run without a language, and the last "app" record is then this message instead
  // of a TestResult summary.
  EXPECT_EQ(untestable["sink"]["app"].back()["msg"], "Language has not been set.") << untestable;
}

}  // namespace
