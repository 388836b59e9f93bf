/*
 * Checks how rule tests are judged against a hand-built analysis. Document chains sentence,
 * concept_ and token calls into flat sentences, and found runs CollectConcepts over them.
 * collect_results and check_for_not_expected_results then mark ExpectedResult and
 * NotExpectedResult items and add remarks, and check_for_errors sums up the outcome. report runs
 * LOG_TEST_RESULTS on a TestCase and flattens the records of a.zek's sink under a code mask, so
 * the last tests pin both the message texts and their diagnostic types.
 */
#include "compiler/passes/test_results.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ast_builder.h"
#include "support/compiler_blackboard.h"

namespace {

using namespace zentak_test;  // NOLINT: the builder functions
using qor::compiler::CollectConcepts;
using qor::compiler::ExpectedResult;
using qor::compiler::NotExpectedResult;
using qor::compiler::TestCase;
namespace common = zentak::common;

using Attributes = std::vector<std::pair<std::string, std::string>>;

// A hand-built document: sentences of concepts and tokens in document order.
class Document {
 public:
  Document() = default;
  // Copying is disabled because the destructor frees the nodes in sentences; two copies would free
  // them twice.
  Document(Document const&) = delete;
  ~Document() { common::delete_nodes(sentences); }

  // Opens a new sentence and makes it the target of every later concept_ and token call; current_
  // stays null until the first call, so a chain must start here.
  Document& sentence(int begin, int end) {
    current_ = new common::Sentence(begin, end);
    sentences.push_back(current_);
    return *this;
  }
  // Concepts are appended as flat members beside the tokens; which tokens a concept covers follows
  // from its begin and end offsets, not from nesting.
  Document& concept_(int begin, int end, std::string uri, Attributes attributes = {}) {
    auto* node = new common::Concept(begin, end, std::move(uri));
    node->attributes = std::move(attributes);
    current_->members.push_back(node);
    return *this;
  }
  Document& token(int begin, int end, std::string literal) {
    current_->members.push_back(new common::Token(begin, end, std::move(literal)));
    return *this;
  }

  CollectConcepts found() const {
    CollectConcepts collect;
    collect.visit_all(sentences);
    return collect;
  }

  common::RawPtrList<common::Annotation> sentences;

 private:
  common::Sentence* current_ = nullptr;
};

// "uri:text:identifier" of every found concept.
std::vector<std::string> summary(CollectConcepts const& found) {
  std::vector<std::string> out;
  for (auto const& [found_concept, data] : found.concepts()) {
    out.push_back(found_concept.uri + ":" + data.text + ":" + data.identifier);
  }
  return out;
}

ast::Rule const kRule = rule(cap({tok("x")}, "Person"), 4);

TEST(CollectConceptsTest, CoveredTextOfEachConceptButSentence) {
  Document doc;
  doc.sentence(0, 30)
      .concept_(0, 30, "Sentence")
      .concept_(0, 11, "Person")
      .concept_(0, 4, "First")
      .token(0, 4, "John")
      .token(5, 11, "Zorvex")
      .token(12, 17, "lives")
      .concept_(18, 30, "Tail")
      .token(18, 20, " \t")
      .sentence(31, 35)
      .concept_(31, 35, "Open");
  // Person over 0..11 covers John and Zorvex, giving text "John Zorvex" and identifier
  // "JohnZorvex"; Tail covers only the blank token and Open no token, so both come out empty, and
  // the Sentence concept is left out.
  EXPECT_EQ(summary(doc.found()),
            (std::vector<std::string>{"Person:John Zorvex:JohnZorvex", "First:John:John",
                                      "Tail::", "Open::"}));
}

TEST(CompareTest, NoConceptFailsEveryItemWithoutRemarks) {
  Document doc;
  doc.sentence(0, 3).token(0, 3, "the");
  std::vector<ExpectedResult> items{ExpectedResult("the = Animal"), ExpectedResult("x")};
  qor::compiler::collect_results(kRule, "a.zek:4", items, doc.found());
  for (auto const& item : items) {
    EXPECT_FALSE(item.found);
    EXPECT_TRUE(item.messages.empty());
  }
  // True because items were not found; in OnlyTheTestedRuleSettlesAnExpectedItem the only item is
  // found and the same call returns false.
  EXPECT_TRUE(qor::compiler::check_for_errors(items));
}

TEST(CompareTest, RightUriOverAnotherTextIsRemarked) {
  Document doc;
  doc.sentence(0, 9).concept_(0, 4, "Person").token(0, 4, "John").token(5, 9, "Doe");
  std::vector<ExpectedResult> items{ExpectedResult("John Doe = Person")};
  // With the empty location any producer counts, so only the text decides: the Person concept
  // covers just John, the item stays unfound, and the remark names what the rule matched instead.
  qor::compiler::collect_results(kRule, "", items, doc.found());
  EXPECT_FALSE(items[0].found);
  EXPECT_EQ(items[0].messages, std::vector<std::string>{
                                   "  @match(warning): rule matches also 'John' as 'Person'."});
}

TEST(CompareTest, OnlyTheTestedRuleSettlesAnExpectedItem) {
  Document doc;
  doc.sentence(0, 4)
      .concept_(0, 4, "Person", {{"_rule", "a.zek:9"}})
      .concept_(0, 4, "Person", {{"kind", "x"}, {"_rule", "dir/a.zek:4"}})
      .token(0, 4, "John");
  std::vector<ExpectedResult> items{ExpectedResult("John = Person")};
  // The concept from dir/a.zek:4 settles the item for location a.zek:4 despite its extra kind
  // attribute; the one from a.zek:9 still yields two remarks, and check_for_errors reports no
  // error.
  qor::compiler::collect_results(kRule, "a.zek:4", items, doc.found());
  EXPECT_TRUE(items[0].found);
  EXPECT_EQ(items[0].messages,
            (std::vector<std::string>{"    Found overlapping rule : a.zek:9",
                                      "    Rule matches but from rule : [a.zek:9,]"}));
  EXPECT_FALSE(qor::compiler::check_for_errors(items));

  // A dependency (empty location) takes any producer.
  std::vector<ExpectedResult> dependencies{ExpectedResult("John = Person")};
  Document other;
  other.sentence(0, 4).concept_(0, 4, "Person", {{"_rule", "b.zek:1"}}).token(0, 4, "John");
  // With an empty location, the concept from b.zek:1 settles the item and adds no remark.
  qor::compiler::collect_results(kRule, "", dependencies, other.found());
  EXPECT_TRUE(dependencies[0].found);
  EXPECT_TRUE(dependencies[0].messages.empty());
}

TEST(CompareTest, LocationMustMatchAWholePathComponent) {
  struct Case {
    char const* rule_value;
    bool found;
  };
  // The rule value must equal the location or end with it after a slash: qq/a/b.zek:4 ends in the
  // same characters but splits a directory name, and q/a/b.zek:14 names another line.
  for (Case const& c : std::vector<Case>{{"q/a/b.zek:4", true},
                                         {"x/q/a/b.zek:4", true},
                                         {"qq/a/b.zek:4", false},
                                         {"q/a/b.zek:14", false}}) {
    Document doc;
    doc.sentence(0, 4).concept_(0, 4, "Person", {{"_rule", c.rule_value}}).token(0, 4, "John");
    std::vector<ExpectedResult> items{ExpectedResult("John = Person")};
    qor::compiler::collect_results(kRule, "q/a/b.zek:4", items, doc.found());
    EXPECT_EQ(items[0].found, c.found) << c.rule_value;
  }
}

TEST(CompareTest, ConceptWithoutRuleAndFilterPrefix) {
  Document doc;
  doc.sentence(0, 5)
      .concept_(0, 5, "City", {{"kind", "city"}})
      .concept_(0, 5, "zek::filter_x")
      .token(0, 5, "Paris");
  std::vector<ExpectedResult> items{ExpectedResult("Paris = City"),
                                    ExpectedResult("Paris = zek::filter"),
                                    ExpectedResult("Paris = zek::filt")};
  // City carries no _rule attribute and still counts for location a.zek:4. An expected zek::filter
  // settles on the zek::filter_x concept, while zek::filt, though also a leading part of that URI,
  // does not.
  qor::compiler::collect_results(kRule, "a.zek:4", items, doc.found());
  EXPECT_TRUE(items[0].found);
  EXPECT_TRUE(items[1].found);
  EXPECT_FALSE(items[2].found);
}

TEST(CompareTest, OnlyTheFirstFoundNotExpectedUriIsReported) {
  Document doc;
  doc.sentence(0, 4).concept_(0, 4, "Animal").concept_(0, 4, "Person").token(0, 4, "John");
  std::vector<NotExpectedResult> items{NotExpectedResult("Plant"), NotExpectedResult("Person"),
                                       NotExpectedResult("Animal")};
  // Person and Animal are both present, but only Person, the first found in the items' order
  // rather than the document's, gets a message; the call returns true because an unwanted concept
  // was found, and false below when none is.
  EXPECT_TRUE(qor::compiler::check_for_not_expected_results(kRule, items, doc.found()));
  EXPECT_TRUE(items[0].messages.empty());
  EXPECT_EQ(items[1].messages,
            std::vector<std::string>{"  @not_expected(failed)found : Person;"});
  EXPECT_TRUE(items[2].messages.empty());

  std::vector<NotExpectedResult> absent{NotExpectedResult("Plant")};
  EXPECT_FALSE(qor::compiler::check_for_not_expected_results(kRule, absent, doc.found()));
}

TEST(CompareTest, DefaultUriFillsOnlyEmptyOnes) {
  std::vector<ExpectedResult> items{ExpectedResult("a"), ExpectedResult("b = B")};
  // Only the item written without "= URI" gets the default; an explicit URI such as B is kept.
  qor::compiler::set_default_uri(items, "Person");
  EXPECT_EQ(items[0].uri, "Person");
  EXPECT_EQ(items[1].uri, "B");
}

// "type code line:column message" of each record under a.zek.
std::vector<std::string> report(bool failed, TestCase const& test, std::uint64_t mask) {
  // Records are read from the sink named by the file part of the location a.zek:4, and code_mask
  // decides which of them reach it.
  BoundBlackboard const bound;
  bound->code_mask = mask;
  qor::compiler::LOG_TEST_RESULTS(*bound.blackboard, failed, "a.zek:4", test);
  std::vector<std::string> out;
  for (auto const& record : bound->error_info->sinks["a.zek"]) {
    out.push_back(qor::compiler::diagnostic_type_to_string(record) + " " +
                  std::to_string(record.code) + " " + std::to_string(record.line) + ":" +
                  std::to_string(record.column) + " " + record.message);
  }
  return out;
}

// Builds one item of each kind: an expected item already found with a remark, a dependency never
// marked found, and a not-expected item carrying a failure message.
TestCase reported_case() {
  TestCase test;
  test.sentence = "John lives";
  // The rule (kRule) begins on line 4; the test's decorator before it.
  test.line = 2;
  test.column = 3;
  test.expected.emplace_back("John = Person");
  test.expected[0].found = true;
  test.expected[0].messages.push_back("  @match(warning): remark");
  test.dependencies.emplace_back("lives = Verb");
  test.not_expected.emplace_back("Animal");
  test.not_expected[0].messages.push_back("  @not_expected(failed)found : Animal;");
  return test;
}

TEST(ReportTest, PassedTestFilesNotesAndRemarks) {
  // In a passed test every line but the remark is a note with code 0; the not-expected item
  // reports ok although it holds a failure message, and the unfound dependency still reports
  // failed.
  EXPECT_EQ(report(false, reported_case(), ~std::uint64_t{0}),
            (std::vector<std::string>{
                "note 0 2:3 @test(ok): John lives",
                "note 0 2:3   @dependency(failed): { lives } = Verb;",
                "note 0 2:3   @expected(ok): { John } = Person;",
                "warning 512 2:3   @match(warning): remark",
                "note 0 2:3   @not_expected(ok): Animal; has been filterd.",
            }));
  // The notes have their own code.
  EXPECT_EQ(report(false, reported_case(), 512),
            std::vector<std::string>{"warning 512 2:3   @match(warning): remark"});
}

TEST(ReportTest, FailedTestFilesErrorsWithTheNotExpectedMessages) {
  // A failed test turns the notes into errors, still code 0, and the not-expected line now shows
  // the item's own message; the remark keeps its warning type and code 512.
  EXPECT_EQ(report(true, reported_case(), ~std::uint64_t{0}),
            (std::vector<std::string>{
                "error 0 2:3 @test(failed): John lives",
                "error 0 2:3   @dependency(failed): { lives } = Verb;",
                "error 0 2:3   @expected(ok): { John } = Person;",
                "warning 512 2:3   @match(warning): remark",
                "error 0 2:3   @not_expected(failed)found : Animal;",
            }));
  // Neither the code-0 errors nor the code-512 warning pass the mask 1024.
  EXPECT_TRUE(report(true, reported_case(), 1024).empty());
}

}  // namespace
