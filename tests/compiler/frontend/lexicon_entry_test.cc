/*
 * Tests how lexicon entries are rewritten and reported. The check takes the entry's range in its
 * source and a text to rewrite in place. It moves spaces around optional groups, replaces "<>" and
 * "(.)*" with "(.)+", and leaves raw triple-quoted entries alone. Line feeds, tabs and bad escapes
 * are reported. The last test calls the helpers behind these rewrites directly.
 */
#include "compiler/frontend/lexicon_entry.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/frontend/grammar_context.h"
#include "compiler/frontend/raw_lexicon_entry.h"
#include "support/compiler_blackboard.h"
#include "support/diagnostic_lines.h"

namespace {

namespace action = qor::compiler::parser::action;
using qor::compiler::SourceIterator;
using qor::compiler::SourceRange;
using Lines = std::vector<std::string>;
using Closure = std::pair<std::size_t, std::size_t>;
using zentak_test::BoundBlackboard;
using zentak_test::diagnostic_lines;

// The entry on line 2 of its source, which the thread parses; the action
// gets the source's text.
std::string checked(std::string const& entry) {
  std::string const source = "x\n" + entry;
  auto& context = qor::compiler::get_ctx();
  // Line counting must start at this source, so the context is reset to its beginning.
  context.reset(SourceIterator(source.begin()), context.blackboard, nullptr);
  SourceIterator first(source.begin());
  std::advance(first, 2);
  std::string text = entry;
  // The check rewrites text in place, and the rewritten text is what this function returns.
  EXPECT_TRUE(action::check_lexicon_entry(SourceRange(first, SourceIterator(source.end())), text));
  return text;
}

TEST(LexiconEntryTest, Rewriting) {
  BoundBlackboard const bound;
  struct Case {
    std::string entry;
    std::string stored;
  };
  // An optional group takes the space that follows it, or in the last position the space before
  // it, so no double space is left when it is absent. A group that is not optional is left as
  // written.
  for (Case const& c : std::vector<Case>{
           {"New (York)? City", "New (York )?City"},
           {"New (York|Jersey)? City", "New ((York|Jersey) )?City"},
           {"e (-)? mail", "e ((-)? )mail"},
           {"New (York)?", "New( York)?"},
           {"New (York|Jersey)?", "New( (York|Jersey))?"},
           {"New (York|Jersey){0,1}", "New( (York|Jersey)){0,1}"},
           {"New (York)? (City)?", "New (York )?(City)?"},
           {"(New) York", "(New) York"},
           {"abc(d e) f", "abc(d e) f"},
           {"a (b)(c)? d", "a (b)(c)? d"},  // two top-level groups
           {"a ([x y])? b", "a (([x y])? )b"},  // a class is one unit
           {"<>", "(.)+"},
           {"a<>b", "a(.)+b"},
           {"a <> b<><>", "a ((.)+ )b(.)+(.)+"},  // marks are replaced before the walk
           {"\"\"\"a (b)? c\"\"\"", "\"\"\"a (b)? c\"\"\""},
           {"  a   (b)?  ", "a( (b)?)"},
           {"", ""},
       }) {
    EXPECT_EQ(checked(c.entry), c.stored) << c.entry;
  }
  EXPECT_TRUE(diagnostic_lines(bound).empty());
}

TEST(LexiconEntryTest, AnyTokenStarIsReplacedWithAWarning) {
  BoundBlackboard const bound;
  // The mask value shows up as the code field of the warning line.
  bound->code_mask = 16;
  EXPECT_EQ(checked("(.)*"), "(.)+");
  EXPECT_EQ(diagnostic_lines(bound), (Lines{"1 2,1 16  '(.)*' will be replaced with (.)+ "}));
}

TEST(LexiconEntryTest, RawEntriesSettingKeepsTheCleanedText) {
  BoundBlackboard const bound;
  // With raw entries on, the text is only trimmed and its runs of spaces collapsed; groups and
  // "<>" are left as written.
  bound->raw_entries = true;
  EXPECT_EQ(checked(" New (York)?  City "), "New (York)? City");
  EXPECT_EQ(checked("<>"), "<>");
}

TEST(LexiconEntryTest, LineFeedsAndTabsAreReported) {
  BoundBlackboard const bound;
  EXPECT_EQ(checked("a\nb\tc\nd"), "a\nb\tc\nd");
  // There is one line-feed report for each of the two line feeds and one tab report; the text
  // itself is kept.
  std::string const feed = "0 2,1 0 Lexicon entry has carriage returns, did you forgot the ','? ";
  EXPECT_EQ(diagnostic_lines(bound),
            (Lines{feed, "1 2,1 0 Lexicon entry has some tabs in the entry, replace them with spaces.",
                   feed}));
}

TEST(LexiconEntryTest, RefusedEscapeIsReportedInsteadOfTheLineCheck) {
  BoundBlackboard const bound;
  // The escape is resolved to "'" and the groups are still rewritten, but only the escape error is
  // reported, not the line feed.
  EXPECT_EQ(checked(" a\\'\nb (c)? "), "a'\nb( (c)?)");
  EXPECT_EQ(diagnostic_lines(bound),
            (Lines{"1 2,1 0 Invalid escaped character [0x27(')] in 'a\\'\nb (c)?'"}));
}

TEST(LexiconEntryTest, Helpers) {
  // For these inputs the result equals the number of ')' characters.
  EXPECT_EQ(action::add_outer_brackets("a)b)"), 2u);
  EXPECT_EQ(action::add_outer_brackets(")a"), 1u);
  EXPECT_EQ(action::split_lexicon_entry("abc(d e) f"), (Lines{"abc(d", "e)", "f"}));
  EXPECT_EQ(action::split_lexicon_entry("a (b c){1,2} d"), (Lines{"a", "(b c){1,2}", "d"}));
  EXPECT_EQ(action::split_lexicon_entry(""), (Lines{""}));
  std::string word = "(ab){1,2}x";
  // Index 3 is the ')' before "{1,2}". The closure spans 4 up to 9, one past its '}'. At index 1
  // no closure follows, so both ends are 1.
  EXPECT_EQ(action::get_closure(word, 3), (Closure{4, 9}));
  EXPECT_EQ(action::get_closure(word, 1), (Closure{1, 1}));
  EXPECT_FALSE(action::has_optional_closure(word, 3));
  std::string optional = "(a){0,2}";
  EXPECT_TRUE(action::has_optional_closure(optional, 2));
  auto const analysis = action::is_multicharacter_token("(ab|[xyz]|c)?");
  EXPECT_TRUE(analysis.single_group);
  EXPECT_TRUE(analysis.alternatives);
  // The longest alternative is measured as 2: "ab" is longer than the class.
  EXPECT_EQ(analysis.longest_alternative, 2u);
  EXPECT_EQ(analysis.groups, 1u);
  EXPECT_FALSE(action::is_multicharacter_token("(a)(b)?").single_group);
  EXPECT_TRUE(qor::compiler::is_raw_lexicon_entry("\"\"\""));
  EXPECT_FALSE(qor::compiler::is_raw_lexicon_entry("\"\"a\"\""));
}

}  // namespace
