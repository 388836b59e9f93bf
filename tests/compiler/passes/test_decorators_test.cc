/*
 * Tests StatementDecoratorsVisitor, which gathers @test decorators and their item decorators into
 * TestCase values and hands them over at each rule. It also tests ExpectedResult, which splits one
 * item into text, identifier and URI. walk drives the visitor over a statement list, records the
 * pending tests at each rule and then clears them the way the runner does. Afterwards it flattens
 * the records filed for "a.zek". The cases cover how tests attach to the next rule through
 * namespaces, chains and lexicons, and how @stem and @language decorators turn tests off, with or
 * without a warning.
 */
#include "compiler/passes/test_decorators.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ast_builder.h"
#include "support/compiler_blackboard.h"

namespace {

using namespace zentak_test;  // NOLINT: the builder functions
using qor::compiler::ExpectedResult;
using qor::compiler::make_string_identifier;
using qor::compiler::StatementDecoratorsVisitor;
using qor::compiler::TestCase;

// A decorator whose location is on `line`.
ast::Statement decorator(std::string keyword, std::string text, int line = 1) {
  // The text is static, so the iterator stays valid after the call returns. Each step moves over
  // one newline, so a decorator for line n sits after n-1 of them, and n can be at most 101.
  static std::string const kLines(100, '\n');
  ast::StatementDecorator node{std::move(keyword), std::move(text),
                               qor::compiler::SourceIterator(kLines.begin())};
  for (int i = 1; i < line; ++i) ++node.location;
  return node;
}

// A minimal rule whose only use here is its line number.
ast::Statement a_rule(int line) { return rule(cap({tok("x")}, "X"), line); }

struct Walk {
  // Tests pending at each rule call, by rule line.
  std::vector<std::pair<int, std::vector<TestCase>>> seen;
  // "type code line: message" of each filed record.
  std::vector<std::string> records;
};

// Walks `statements` as the runner does: the list is emptied after each rule.
Walk walk(ast::Statements statements, std::string language = "") {
  // All bits are set so that every record code reaches the sink.
  BoundBlackboard const bound;
  bound->code_mask = ~std::uint64_t{0};
  Walk result;
  std::vector<TestCase> tests;
  // The callback copies the pending list with the rule's line and then empties it, so tests
  // written before a rule go only to that rule. `language` is the compile language, and an empty
  // string means none.
  StatementDecoratorsVisitor visitor(
      tests,
      [&](ast::Rule const& r) {
        result.seen.emplace_back(r.line, tests);
        tests.clear();
      },
      language);
  visitor.walk(root(std::move(statements)));
  for (auto const& record : bound->error_info->sinks["a.zek"]) {
    result.records.push_back(qor::compiler::diagnostic_type_to_string(record) + " " +
                             std::to_string(record.code) + " " + std::to_string(record.line) +
                             ": " + record.message);
  }
  return result;
}

TEST(TestDecoratorsTest, ReadsTestsWithTheirItemsForTheNextRule) {
  // Items join the latest @test, and a second @test opens a new case. The @expected after rule 4
  // has no open test, so rule 6 gets nothing.
  auto const result = walk({decorator("test", "John lives here"),
                            decorator("expected", "John = Person"), decorator("expected", "here"),
                            decorator("dependency", "John = Name"),
                            decorator("not_expected", "Animal"), decorator("test", "second"),
                            a_rule(4), decorator("expected", "late"), a_rule(6)});
  ASSERT_EQ(result.seen.size(), 2u);
  EXPECT_EQ(result.seen[0].first, 4);
  auto const& tests = result.seen[0].second;
  ASSERT_EQ(tests.size(), 2u);
  EXPECT_EQ(tests[0].sentence, "John lives here");
  ASSERT_EQ(tests[0].expected.size(), 2u);
  // "John = Person" splits into text and URI. "here" has no "=", so its URI stays empty.
  EXPECT_EQ(tests[0].expected[0].uri, "Person");
  EXPECT_EQ(tests[0].expected[1].text, "here");
  EXPECT_EQ(tests[0].expected[1].uri, "");
  ASSERT_EQ(tests[0].dependencies.size(), 1u);
  EXPECT_EQ(tests[0].dependencies[0].uri, "Name");
  ASSERT_EQ(tests[0].not_expected.size(), 1u);
  EXPECT_EQ(tests[0].not_expected[0].uri, "Animal");
  EXPECT_EQ(tests[1].sentence, "second");
  EXPECT_TRUE(tests[1].expected.empty());
  // An item after the rule has no test to join.
  EXPECT_TRUE(result.seen[1].second.empty());
  EXPECT_TRUE(result.records.empty());
}

TEST(TestDecoratorsTest, RulesInNamespacesAndChainsAreReachedAndLexiconsKeepTestsPending) {
  // The empty lexicon does not take the pending test: rule 3 in the namespace receives "a", and
  // the chain's own test goes to rule 5.
  auto const result =
      walk({decorator("test", "a"), ast::Lexicon{},
            ns("n", {a_rule(3), chain({decorator("test", "b"), a_rule(5)})}), a_rule(7)});
  ASSERT_EQ(result.seen.size(), 3u);
  EXPECT_EQ(result.seen[0].first, 3);
  ASSERT_EQ(result.seen[0].second.size(), 1u);
  EXPECT_EQ(result.seen[0].second[0].sentence, "a");
  EXPECT_EQ(result.seen[1].first, 5);
  ASSERT_EQ(result.seen[1].second.size(), 1u);
  EXPECT_EQ(result.seen[1].second[0].sentence, "b");
  EXPECT_TRUE(result.seen[2].second.empty());
}

TEST(TestDecoratorsTest, StemSwitchesTestsOffAndOn) {
  auto const result =
      walk({decorator("stem", "off"), decorator("test", "x", 2), decorator("expected", "e"),
            decorator("language", "german"), decorator("stem", "on"), decorator("test", "y"),
            a_rule(9)});
  // Under @stem off, test "x" is dropped with warning 256 at its own line, 2, and its @expected
  // goes with it.
  EXPECT_EQ(result.records, std::vector<std::string>{"warning 256 2: Test disabled: 'x'"});
  ASSERT_EQ(result.seen[0].second.size(), 1u);
  EXPECT_EQ(result.seen[0].second[0].sentence, "y");
  // The "language" decorator was ignored while disabled.
  EXPECT_EQ(result.seen[0].second[0].language, "");
  // Only exact "on" turns tests on; empty text, "yes" and "On" each leave them off and warn once.
  for (char const* off : {"", "yes", "On"}) {
    auto const disabled = walk({decorator("stem", off), decorator("test", "z"), a_rule(3)});
    EXPECT_TRUE(disabled.seen[0].second.empty()) << off;
    EXPECT_EQ(disabled.records.size(), 1u) << off;
  }
}

TEST(TestDecoratorsTest, NotExpectedOnlyTakesAUri) {
  for (char const* bad : {"Person Name", "uri=Person"}) {
    // A value with a space or an "=" is rejected with error code 0 at the decorator's line, and
    // nothing is added to not_expected.
    auto const result = walk({decorator("test", "x"), decorator("not_expected", bad, 3), a_rule(4)});
    EXPECT_EQ(result.records,
              std::vector<std::string>{"error 0 3: Invalid test statement '@not_expected' only "
                                       "accepts a URI, ex: '@not_expected: Person'"})
        << bad;
    EXPECT_TRUE(result.seen[0].second[0].not_expected.empty());
  }
  // Without a test there is nothing to check.
  EXPECT_TRUE(walk({decorator("not_expected", "a b"), a_rule(4)}).records.empty());
}

TEST(TestDecoratorsTest, LanguageAfterATestRemovesItOrSetsItsLanguage) {
  // A language that differs from the compile language removes the pending test with a warning.
  auto const removed =
      walk({decorator("test", "x"), decorator("language", "german", 2), a_rule(3)}, "tiny");
  EXPECT_EQ(removed.records, std::vector<std::string>{"warning 256 2: Test disabled: 'x'"});
  EXPECT_TRUE(removed.seen[0].second.empty());

  // A matching language keeps the test and sets its language field.
  auto const kept =
      walk({decorator("test", "x"), decorator("language", "tiny"), a_rule(3)}, "tiny");
  EXPECT_TRUE(kept.records.empty());
  ASSERT_EQ(kept.seen[0].second.size(), 1u);
  EXPECT_EQ(kept.seen[0].second[0].language, "tiny");

  // No compile language: any language disables.
  auto const none = walk({decorator("test", "x"), decorator("language", "tiny"), a_rule(3)});
  EXPECT_TRUE(none.seen[0].second.empty());
}

TEST(TestDecoratorsTest, LanguageBeforeTestsDropsThemSilentlyUntilItChanges) {
  // A leading @language that does not match drops the tests that follow with no record, until a
  // matching @language appears, after which "z" reaches rule 8.
  auto const result =
      walk({decorator("language", "german"), decorator("test", "x"), decorator("expected", "e"),
            a_rule(3), decorator("test", "y"), a_rule(5), decorator("language", "tiny"),
            decorator("test", "z"), a_rule(8)},
           "tiny");
  EXPECT_TRUE(result.records.empty());
  EXPECT_TRUE(result.seen[0].second.empty());
  EXPECT_TRUE(result.seen[1].second.empty());
  ASSERT_EQ(result.seen[2].second.size(), 1u);
  EXPECT_EQ(result.seen[2].second[0].sentence, "z");
}

TEST(ExpectedResultTest, ItemSyntax) {
  struct Case {
    char const* item;
    char const* text;
    char const* identifier;
    char const* uri;
  };
  // Text is trimmed at both ends; the identifier drops all whitespace. The URI follows the last
  // "=", so "a = b = Place" keeps "a = b" as text. A right curly quote becomes an ASCII apostrophe
  // only in the identifier.
  for (Case const& c : std::vector<Case>{{" New York = Place ", "New York", "NewYork", "Place"},
                                         {"New  York", "New  York", "NewYork", ""},
                                         {"a = b = Place", "a = b", "a=b", "Place"},
                                         {"x =  ", "x", "x", ""},
                                         {"\tO\xE2\x80\x99Hara", "O\xE2\x80\x99Hara", "O'Hara", ""},
                                         {"", "", "", ""}}) {
    ExpectedResult const item(c.item);
    EXPECT_EQ(item.text, c.text) << c.item;
    EXPECT_EQ(item.identifier, c.identifier) << c.item;
    EXPECT_EQ(item.uri, c.uri) << c.item;
    EXPECT_FALSE(item.found);
    EXPECT_TRUE(item.messages.empty());
  }
  // Curly and straight apostrophes give the same identifier, so the two spellings match.
  EXPECT_EQ(ExpectedResult("O\xE2\x80\x99Hara").identifier, ExpectedResult("O'Hara").identifier);
}

TEST(ExpectedResultTest, SentenceFormFoldsCurlyQuotesWithoutTrimming) {
  // The two-argument form takes the URI as given. It keeps the surrounding spaces in the text but
  // folds both curly quotes there to ASCII.
  ExpectedResult const item(" John\xE2\x80\x98s \xE2\x80\x99 pen ", "Person");
  EXPECT_EQ(item.text, " John's ' pen ");
  EXPECT_EQ(item.identifier, "John's'pen");
  EXPECT_EQ(item.uri, "Person");
}

TEST(ExpectedResultTest, IdentifierTrimsInPlaceAndKeepsTheLeftQuote) {
  // make_string_identifier trims its argument in place, including CR, LF and vertical tab. It
  // leaves the left curly quote as it is and folds the right one to an apostrophe.
  std::string text = "\r\n a \xE2\x80\x98 b\xE2\x80\x99 \x0B";
  EXPECT_EQ(make_string_identifier(text), "a\xE2\x80\x98" "b'");
  EXPECT_EQ(text, "a \xE2\x80\x98 b\xE2\x80\x99");
}

}  // namespace
