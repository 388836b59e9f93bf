/*
 * Tests TokenGrammar, which reads one rule token either as a comma list in angle brackets or bare,
 * without brackets. Entries are a literal in double quotes, a stem in single quotes, a POS tag,
 * +property, a c'…' component, an h'…' head and length(min[,max]). A closure such as +, *, ? or
 * {2,3} may follow directly. describe flattens every field into one text so a row compares a whole
 * token. shortened cuts the POS error down to its tag. Faults come back as diagnostics with no
 * match, while a refused length range throws ParseException.
 */
#include "compiler/frontend/token_grammar.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/parse_exception.h"
#include "support/diagnostic_lines.h"
#include "support/grammar_harness.h"

namespace {

using qor::compiler::TokenGrammar;
using qor::compiler::ast::node::RuleToken;
using zentak_test::error_messages;
using zentak_test::run_rule;

std::string const kTokenMessage =
    "Invalid token format: use \" for literal , ' for the stem, + for a property, and nothing "
    "for the POS.";

// Every field a grammar fills, one text, so that table rows compare whole
// tokens.
std::string describe(RuleToken const& token) {
  // An absent optional field prints as -.
  auto const optional = [](boost::optional<std::string> const& text) {
    return text ? *text : std::string("-");
  };
  auto const set = [](std::set<std::string> const& items) {
    std::string result;
    for (std::string const& item : items) result += item + ";";
    return result;
  };
  // The length prints as min,max, with - for a missing maximum.
  std::string length = "-";
  if (token.length) {
    length = std::to_string(token.length->first) + "," +
             (token.length->second ? std::to_string(*token.length->second) : "-");
  }
  return "lit=" + optional(token.literal) + " stem=" + optional(token.stem) +
         " pos=" + optional(token.pos) + " props=" + set(token.properties) +
         " comps=" + set(token.components) + " head=" + optional(token.head) + " len=" + length +
         " closure=" + token.closure;
}

// The text of a token with no field set, as <> gives.
std::string const kEmpty = "lit=- stem=- pos=- props= comps= head=- len=- closure=";

// The POS error lists every tag of the table; its start names the tag.
std::vector<std::string> shortened(std::vector<std::string> messages) {
  for (std::string& message : messages) {
    // The message starts with the tag in square brackets, and everything after the first ] is cut.
    if (message.rfind("Invalid POS : [", 0) == 0) message.erase(message.find(']') + 1);
  }
  return messages;
}

TEST(TokenGrammarTest, TokensThatParse) {
  TokenGrammar const grammar;
  struct Case {
    std::string source;
    std::string token;
    std::size_t stop;
  };
  // A later literal or head replaces an earlier one ("a","b" gives b), while properties and
  // components collect without duplicates, sorted. length(3,) gets a maximum of 200, while
  // length(3) has none. Blanks and comments may stand between entries.
  std::vector<Case> const cases = {
      {"<>", kEmpty, 2},
      {"<>+", "lit=- stem=- pos=- props= comps= head=- len=- closure=+", 3},
      {"<,>", kEmpty, 3},
      {R"(<"a","b">)", "lit=b stem=- pos=- props= comps= head=- len=- closure=", 9},
      {R"(<"a",>)", "lit=a stem=- pos=- props= comps= head=- len=- closure=", 6},
      {"<+x,+y,+x>", "lit=- stem=- pos=- props=x;y; comps= head=- len=- closure=", 10},
      {"<c'a',c'b'>", "lit=- stem=- pos=- props= comps=a;b; head=- len=- closure=", 11},
      {"<h'x',h'y'>", "lit=- stem=- pos=- props= comps= head=y len=- closure=", 11},
      {"<length(3)>", "lit=- stem=- pos=- props= comps= head=- len=3,- closure=", 11},
      {"<length(3,)>", "lit=- stem=- pos=- props= comps= head=- len=3,200 closure=", 12},
      {"<length(3,7)>", "lit=- stem=- pos=- props= comps= head=- len=3,7 closure=", 13},
      {R"(< "a" , Prop >)", "lit=a stem=- pos=Prop props= comps= head=- len=- closure=", 14},
      {"<'house', Nn-Pl, +plural>",
       "lit=- stem=house pos=Nn-Pl props=plural; comps= head=- len=- closure=", 25},
      {"< /* c */ 'go' // c\n , +a_\\-b>",
       "lit=- stem=go pos=- props=a_\\-b; comps= head=- len=- closure=", 30},
      {R"(<"a">{2,3})", "lit=a stem=- pos=- props= comps= head=- len=- closure=2,3", 10},
      // The harness skips the blank after ">"; the braces stay unread.
      {R"(<"a"> {2,3})", "lit=a stem=- pos=- props= comps= head=- len=- closure=", 6},
      {"<\"a\"   >*", "lit=a stem=- pos=- props= comps= head=- len=- closure=*", 9},
      {"Prop", "lit=- stem=- pos=Prop props= comps= head=- len=- closure=", 4},
      {R"("a",Prop)", "lit=a stem=- pos=Prop props= comps= head=- len=- closure=", 8},
      {R"("a", Prop)", "lit=a stem=- pos=- props= comps= head=- len=- closure=", 3},
      {"'go'?", "lit=- stem=go pos=- props= comps= head=- len=- closure=?", 5},
      {"  length(2,4)+x", "lit=- stem=- pos=- props= comps= head=- len=2,4 closure=+", 14},
      {"<+Plural>", "lit=- stem=- pos=- props=Plural; comps= head=- len=- closure=", 9},
  };
  // stop is the offset where parsing ended. A closure written after a blank stays unread. In the
  // bare form a comma list ends at a blank after the comma, so "a", Prop stops after the literal.
  // Leading blanks before a bare length are skipped, and the x after its + closure stays unread.
  for (Case const& c : cases) {
    auto const run = run_rule<RuleToken>(grammar, c.source);
    EXPECT_TRUE(run.matched) << c.source;
    EXPECT_EQ(describe(run.attribute), c.token) << c.source;
    EXPECT_EQ(run.stop, c.stop) << c.source;
    EXPECT_TRUE(run.diagnostics.empty()) << c.source;
  }
}

TEST(TokenGrammarTest, BareWordsThatAreNoTag) {
  TokenGrammar const grammar;
  // A capitalised word that is no POS tag, empty text and text that starts no token all fail
  // without a diagnostic.
  for (std::string source : {"Person", "", "; <\"a\">"}) {
    auto const run = run_rule<RuleToken>(grammar, source);
    EXPECT_FALSE(run.matched) << source;
    EXPECT_TRUE(run.diagnostics.empty()) << source;
  }
}

TEST(TokenGrammarTest, LocationIsTheFirstCharacter) {
  TokenGrammar const grammar;
  std::string const source = "/* c */\n  // d\n   <\"a\">";
  // Comments and blanks before the token are skipped; the location is the <, offset 18, after 8 +
  // 7 bytes of comment lines and three blanks.
  auto const run = run_rule<RuleToken>(grammar, source);
  ASSERT_TRUE(run.matched);
  EXPECT_EQ(run.attribute.location.position(), 3u);
  EXPECT_EQ(run.attribute.location.base() - source.begin(), 18);
}

TEST(TokenGrammarTest, Faults) {
  TokenGrammar const grammar;
  struct Case {
    std::string source;
    std::vector<std::string> errors;
  };
  std::string const pos_error = "Invalid POS : [length]";
  // Most faults inside the brackets end with kTokenMessage. An empty literal or empty component
  // cannot be parsed. A failed length falls back to reading length as a POS tag, hence pos_error.
  // A blank after the comma counts as a bad format, and 70000 gets the same message as a missing
  // value. An empty property gets the lowercase message even outside strict mode.
  std::vector<Case> const cases = {
      {R"(<"">)", {"Could not parse rule entry", kTokenMessage}},
      {R"(<"a>)", {"Invalid character in token literal", kTokenMessage}},
      {"'a", {"Invalid character in the stem section of the token"}},
      {"'a'x", {}},  // a bare token ends after the stem; the x stays unread
      {"<'a>", {"Invalid character in the stem section of the token", kTokenMessage}},
      {"<h'a>", {"Missing closing stem delimiter '"}},
      {"<c'a>", {"Missing closing stem delimiter '"}},
      {"<c''>", {"Could not parse rule entry"}},
      {"<+>", {"Properties should be in lowercase in strict mode.", kTokenMessage}},
      {"<length(>",
       {"Invalid Token length format, requires a value, ex: length(5) or length(5,10)", pos_error,
        kTokenMessage}},
      {"<length(70000)>",
       {"Invalid Token length format, requires a value, ex: length(5) or length(5,10)", pos_error,
        kTokenMessage}},
      {"<length(3>", {"Invalid Token length format.", pos_error, kTokenMessage}},
      {"<length(3, 7)>", {"Invalid Token length format.", pos_error, kTokenMessage}},
      {"<Xyz>", {"Invalid POS : [Xyz]", kTokenMessage}},
      {"<\"a\"\n>", {kTokenMessage}},
      {R"(<"a" "b">)", {kTokenMessage}},
      {R"(<"a")", {kTokenMessage}},
  };
  for (Case const& c : cases) {
    auto const run = run_rule<RuleToken>(grammar, c.source);
    EXPECT_EQ(shortened(error_messages(run.diagnostics)), c.errors) << c.source;
    // Rows without errors check only that no diagnostic was filed, since a bare token may match
    // and leave text unread.
    if (!c.errors.empty()) {
      EXPECT_FALSE(run.matched) << c.source;
    }
  }
  // Reported where the list should have been closed.
  auto const unclosed = run_rule<RuleToken>(grammar, "  <\"a\"\n>");
  ASSERT_FALSE(unclosed.diagnostics.empty());
  EXPECT_EQ(unclosed.diagnostics[0].line, 1);
  EXPECT_EQ(unclosed.diagnostics[0].column, 7);
}

TEST(TokenGrammarTest, StrictModeRefusesUpperCaseProperties) {
  TokenGrammar const grammar;
  // The hook sets strict mode on the blackboard the harness parses with.
  auto const strict = [](qor::compiler::Blackboard& blackboard) { blackboard.is_strict = true; };
  auto const refused = run_rule<RuleToken>(grammar, "<+Plural>", strict);
  EXPECT_FALSE(refused.matched);
  EXPECT_EQ(error_messages(refused.diagnostics),
            (std::vector<std::string>{"Properties should be in lowercase in strict mode.",
                                      kTokenMessage}));
  auto const accepted = run_rule<RuleToken>(grammar, "<+plural>", strict);
  EXPECT_TRUE(accepted.matched);
  // A lowercase property passes and is kept as written.
  EXPECT_EQ(accepted.attribute.properties, (std::set<std::string>{"plural"}));
}

TEST(TokenGrammarTest, RefusedLengthEndsTheParse) {
  TokenGrammar const grammar;
  // A two-number length needs a minimum of at least 1.
  EXPECT_THROW(run_rule<RuleToken>(grammar, "<length(0,3)>"), qor::compiler::ParseException);
  EXPECT_THROW(run_rule<RuleToken>(grammar, "<length(5,3)>"), qor::compiler::ParseException);
  // A minimum above the maximum throws as well, while length(0) with one number is accepted.
  EXPECT_TRUE(run_rule<RuleToken>(grammar, "<length(0)>").matched);
}

}  // namespace
