/*
 * Tests the entry grammars that read the text of a rule token and of a lexicon entry: run_rule
 * runs a grammar on a text and returns whether it matched, the text it produced, the offset where
 * it stopped and the records it filed. The two grammars stop at different characters (a comma or
 * colon ends only a lexicon entry), and the lexicon grammar's constructor flag chooses between two
 * end actions. Further tests wrap the rule entry in a quoted literal with a fail handler, check
 * exceptions thrown by the actions, and check the nesting limit and that the context's
 * nesting_depth is back at 0 afterwards.
 */
#include "compiler/frontend/entry_grammar.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/frontend/parse_exception.h"
#include "foundation/exception.h"
#include "support/grammar_harness.h"

namespace {

namespace qi = qor::compiler::qi;
using qor::compiler::DiagnosticsInfo;
using qor::compiler::LexiconEntryGrammar;
using qor::compiler::ParseException;
using qor::compiler::RuleEntryGrammar;
using qor::compiler::SourceIterator;
using zentak_test::run_rule;

// Keeps only records of type error, as "line,column message"; markers and warnings are dropped.
std::vector<std::string> errors(std::vector<DiagnosticsInfo> const& records) {
  std::vector<std::string> result;
  for (auto const& r : records) {
    if (r.type != DiagnosticsInfo::error) continue;
    result.push_back(std::to_string(r.line) + "," + std::to_string(r.column) + " " + r.message);
  }
  return result;
}

struct Read {
  std::string text;
  std::size_t stop;
};

TEST(EntryGrammarTest, PiecesAndStopCharacters) {
  RuleEntryGrammar const rule_entry;
  LexiconEntryGrammar const lexicon_entry(false);
  struct Case {
    bool lexicon;
    std::string source;
    std::string text;
    std::size_t stop;
  };
  // Among the cases, a bracket expression such as "[0-9]" is rewritten to "[:#0-9#:]"; "{2}" is
  // read as a closure only after a group, so "[0-9]{2}" stops at offset 5.
  std::vector<Case> const cases = {
      {false, "a b", "a b", 3},  // blanks are plain
      {false, "x,y:z", "x,y:z", 5},
      {true, "x,y:z", "x", 1},  // a comma ends a lexicon entry
      {true, "a:b", "a", 1},
      {true, "O'Neil", "O'Neil", 6},
      {false, "O'Neil'", "O", 1},  // a stem ends at its quote
      {false, "\\u0041b", "Ab", 7},
      {true, "\\u0041", "A", 6},
      {false, "caf\xC3\xA9\"", "caf\xC3\xA9", 5},
      {false, "(a)", "(a)", 3},
      {false, "(a){1,2}", "(a){1,2}", 8},
      {false, "((ab)?c)*", "((ab)?c)*", 9},
      {false, "(a){2,}", "(a)", 3},  // no closure: "{" stops
      {false, "(a)+b", "(a)+b", 5},
      {false, "a+b", "a", 1},  // a closure only follows a group
      {false, "(a", "", 0},    // no ")": the "(" stops at once
      {false, "b(a", "b", 1},
      {false, "\\(x", "\\(x", 3},  // kept escaped for the later stages
      {false, "[:alpha:]x", "[:alpha:]x", 10},
      {false, "[0-9]{2}", "[:#0-9#:]", 5},
      {false, "([0-9]){2}", "([:#0-9#:]){2}", 10},
      {false, "[:x]", "[:#:x#:]", 4},        // a bracket expression, not a name
      {false, "[a\"b]c", "[:#a\"b#:]c", 6},  // a bracket expression runs to its "]"
      {false, "a[b", "a", 1},                // no "]" at all: "[" stops
      {true, "a\\,b", "a\\,b", 4},
      {false, "  a  ", "a", 5},  // the end action trims
  };
  for (Case const& c : cases) {
    auto const run = c.lexicon ? run_rule<std::string>(lexicon_entry, c.source)
                               : run_rule<std::string>(rule_entry, c.source);
    // An empty expected text means the grammar must fail to match.
    EXPECT_EQ(run.matched, !c.text.empty()) << c.source;
    EXPECT_EQ(run.attribute, c.text) << c.source;
    EXPECT_EQ(run.stop, c.stop) << c.source;
    EXPECT_TRUE(errors(run.diagnostics).empty()) << c.source;
  }
}

TEST(EntryGrammarTest, LexiconEndActions) {
  LexiconEntryGrammar const checked(true);
  LexiconEntryGrammar const cleaned(false);
  // The checked grammar (flag true) rewrites its result, moving the group's blank ("New (York
  // )?City") and turning "<>" into "(.)+", while the cleaned grammar keeps "New (York)? City" as
  // written.
  EXPECT_EQ(run_rule<std::string>(checked, "New (York)? City").attribute, "New (York )?City");
  EXPECT_EQ(run_rule<std::string>(cleaned, "New (York)? City").attribute, "New (York)? City");
  EXPECT_EQ(run_rule<std::string>(checked, "a<>b").attribute, "a(.)+b");
}

TEST(EntryGrammarTest, ClassesThatAreNotKnownAreFiled) {
  RuleEntryGrammar const rule_entry;
  // Class names are case-sensitive: "[:Alpha:]" is stored as "[:none:]" and one error is filed at
  // 1,1.
  auto const run = run_rule<std::string>(rule_entry, "[:Alpha:]");
  EXPECT_EQ(run.attribute, "[:none:]");
  ASSERT_EQ(errors(run.diagnostics).size(), 1u);
  // rfind(..., 0) == 0 checks only the start, since the message goes on with the list of valid
  // names.
  EXPECT_EQ(errors(run.diagnostics)[0].rfind("1,1 Invalid character property[:Alpha:]", 0), 0u);
}

// A token literal's frame around the entry, as the token grammar reads it.
TEST(EntryGrammarTest, AnExpectedEntryReportsUnderItsStartRule) {
  std::thread([] {
    RuleEntryGrammar const rule_entry;
    // With ">" a failure after the opening quote is reported instead of backtracking; the report
    // uses the message registered under the rule name "qr_literal".
    qi::rule<SourceIterator, std::string()> literal = qi::lit('"') > rule_entry > qi::lit('"');
    literal.name("qr_literal");
    qor::compiler::get_parser_diagnostics().add("qr_literal", "Invalid character in token literal");
    qor::compiler::attach_fail_handler(literal);

    // The entry stops before the "{" at column 7, because no group precedes it, so the closing
    // quote expected there is missing.
    auto const stopped = run_rule<std::string>(literal, "\"[0-9]{2}\"");
    EXPECT_FALSE(stopped.matched);
    EXPECT_EQ(errors(stopped.diagnostics),
              (std::vector<std::string>{"1,7 Invalid character in token literal"}));
    auto const empty = run_rule<std::string>(literal, "\"\"");
    // For an empty literal the entry itself fails at column 2, and its own message is reported.
    EXPECT_EQ(errors(empty.diagnostics),
              (std::vector<std::string>{"1,2 Could not parse rule entry"}));
    auto const grouped = run_rule<std::string>(literal, "\"([0-9]){2}\"");
    EXPECT_TRUE(grouped.matched);
    EXPECT_EQ(grouped.attribute, "([:#0-9#:]){2}");
  }).join();
}

TEST(EntryGrammarTest, ExceptionsOfTheActionsLeaveTheGrammar) {
  RuleEntryGrammar const rule_entry;
  // A closure whose minimum exceeds its maximum throws ParseException out of the grammar instead
  // of filing a record.
  EXPECT_THROW(run_rule<std::string>(rule_entry, "(a){2,1}"), ParseException);
  // Not a code point: an escape "\u" and plain characters, which the
  // cleaning refuses.
  EXPECT_THROW(run_rule<std::string>(rule_entry, "\\u00g1"), qor::Exception);
}

TEST(EntryGrammarTest, NestingIsBoundedAt128Levels) {
  RuleEntryGrammar const rule_entry;
  auto const nest = [](int levels) {
    return std::string(levels, '(') + "a" + std::string(levels, ')');
  };
  std::string const deepest = nest(128);
  auto const run = run_rule<std::string>(rule_entry, deepest);
  EXPECT_TRUE(run.matched);
  EXPECT_EQ(run.attribute, deepest);
  // After a successful parse the depth counter is back at 0.
  EXPECT_EQ(qor::compiler::get_ctx().nesting_depth, 0);
  // Levels are counted while open, not in total.
  std::string wide;
  // Three hundred sibling groups are never more than one level deep.
  for (int i = 0; i < 300; ++i) wide += "(a)";
  EXPECT_EQ(run_rule<std::string>(rule_entry, wide).attribute, wide);

  for (std::string const& text : {"x\n " + nest(129), "x\n " + std::string(100000, '(')}) {
    auto const blackboard = std::make_shared<qor::compiler::Blackboard>();
    blackboard->set_source_filename("a.zek");
    qor::compiler::get_ctx().reset(SourceIterator(text.begin()), blackboard.get(), nullptr);
    SourceIterator first(text.begin());
    std::advance(first, 2);
    // Here the limit throws ParseException from qi::parse, and the depth counter must still return
    // to 0.
    EXPECT_THROW(qi::parse(first, SourceIterator(text.end()), rule_entry), ParseException);
    EXPECT_EQ(errors(blackboard->error_info->sinks["a.zek"]),
              (std::vector<std::string>{"2,130 Nesting too deep, more than 128 levels."}));
    EXPECT_EQ(qor::compiler::get_ctx().nesting_depth, 0);
    // Unbinds the blackboard so that the context holds no pointer to the one freed at the end of
    // this iteration.
    qor::compiler::get_ctx().set_blackboard(nullptr);
  }
}

}  // namespace
