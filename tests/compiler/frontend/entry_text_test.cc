#include "compiler/frontend/entry_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/frontend/grammar_context.h"
#include "foundation/exception.h"
#include "support/compiler_blackboard.h"
#include "support/diagnostic_lines.h"

namespace {

namespace action = qor::compiler::parser::action;
using qor::compiler::SourceIterator;
using qor::compiler::SourceRange;
using Lines = std::vector<std::string>;
using zentak_test::BoundBlackboard;
using zentak_test::diagnostic_lines;

// The range of `entry` inside `source`, with the parse start at the source's
// beginning so that columns are measured.
SourceRange range_of(std::string const& source, std::string const& entry) {
  auto& context = qor::compiler::get_ctx();
  // Keeps whatever blackboard the test has bound and only moves the start, which lines and columns
  // are counted from.
  context.reset(SourceIterator(source.begin()), context.blackboard, nullptr);
  SourceIterator first(source.begin());
  // The entry must occur in the source; its first occurrence is used.
  std::advance(first, source.find(entry));
  SourceIterator last = first;
  std::advance(last, entry.size());
  return SourceRange(first, last);
}

TEST(EntryTextTest, EscapeSets) {
  // These counts pin the escape sets, so adding or removing an escapable character changes them.
  EXPECT_EQ(action::regex_escape_set.size(), 15u);
  EXPECT_EQ(action::token_entry_escape_set.size(), 18u);
  EXPECT_EQ(action::lexicon_entry_escape_set.size(), 17u);
}

TEST(EntryTextTest, TokenEntryKeepsItsEscapesAndReportsOthersWhereWritten) {
  BoundBlackboard const bound;
  // Mask 64 lets the refused-escape warning through; its code 64 appears in the line below.
  bound->code_mask = 64;
  std::string const source = "x\n\ta\\qb  ";
  std::string text = "a\\qb";
  // "\q" is not an allowed escape: the backslash is dropped, the action still returns true, and
  // one warning is filed.
  EXPECT_TRUE(action::cleanup_location_token_entry(range_of(source, "a\\qb  "), text));
  EXPECT_EQ(text, "aqb");
  EXPECT_EQ(diagnostic_lines(bound),
            (Lines{"1 2,5 64 Invalid escaped character [0x71(q)] in 'a\\qb'"}));

  // These four escapes stay with their backslash and file nothing, so the count is still 1
  // afterwards.
  for (std::string kept : {"\\=", "\\.", "\\'", "\\\""}) {
    std::string text = kept;
    action::cleanup_location_token_entry(range_of(source, "a"), text);
    EXPECT_EQ(text, kept);
  }
  EXPECT_EQ(diagnostic_lines(bound).size(), 1u);
}

TEST(EntryTextTest, LexiconEntryReportsWhereWritten) {
  BoundBlackboard const bound;
  bound->code_mask = 64;
  std::string const source = "x\n  \\= \\.";
  std::string text = " \\= \\.";
  EXPECT_TRUE(action::cleanup_location_lexicon_entry(range_of(source, "\\= \\."), text));
  // In a lexicon entry "\=" is refused while "\." is kept, unlike in a token entry; the leading
  // blank is trimmed.
  EXPECT_EQ(text, "= \\.");
  EXPECT_EQ(diagnostic_lines(bound),
            (Lines{"1 2,3 64 Invalid escaped character [0x3d(=)] in '\\= \\.'"}));
}

TEST(EntryTextTest, RefusedEscapeWarningFollowsTheCodeMask) {
  BoundBlackboard const bound;  // code mask 0
  std::string const source = "a\\qb";
  std::string text = source;
  // With mask 0 the escape is cleaned the same way, but no record is filed.
  EXPECT_TRUE(action::cleanup_location_token_entry(range_of(source, source), text));
  EXPECT_EQ(text, "aqb");
  EXPECT_TRUE(diagnostic_lines(bound).empty());
}

TEST(EntryTextTest, BlanksAreTrimmedAndSpacesCollapsed) {
  BoundBlackboard const bound;
  struct Case {
    std::string text;
    std::string cleaned;
  };
  // Runs of blanks collapse into one and the ends are trimmed, so blanks alone give ""; the
  // two-byte non-breaking space is left untouched; "\q" loses its backslash in both actions.
  for (Case c : std::vector<Case>{{" \t\r\na   b \r\n", "a b"},
                                  {"  plain   words  ", "plain words"},
                                  {" \t\n ", ""},
                                  {"\xC2\xA0" "a\xC2\xA0", "\xC2\xA0" "a\xC2\xA0"},
                                  {"\\q\\.", "q\\."}}) {
    std::string text = c.text;
    // on_decorator returns the cleaned text and also cleans its argument in place.
    EXPECT_EQ(action::on_decorator(text), c.cleaned) << c.text;
    EXPECT_EQ(text, c.cleaned);
    text = c.text;
    EXPECT_TRUE(action::cleanup_location_lexicon_entry(range_of(c.text, c.text), text));
    EXPECT_EQ(text, c.cleaned);
  }
  // NUL and CR bytes are trimmed too; the explicit length 6 keeps the leading NUL in the string.
  EXPECT_EQ(action::trim_blank_bytes(std::string("\0 a b\x0D", 6)), "a b");
}

TEST(EntryTextTest, ShortCodeEscapeLeavesTheAction) {
  BoundBlackboard const bound;
  std::string const source = "\\u12";
  std::string text = source;
  EXPECT_THROW(action::cleanup_location_token_entry(range_of(source, source), text),
               qor::Exception);
}

TEST(EntryTextTest, HexToString) {
  // Four hex digits become the code point in UTF-8 ("00e9" gives two bytes, in either case);
  // non-hex input gives one NUL, the same as "0000", and a surrogate such as "d800" throws.
  EXPECT_EQ(action::hex_to_string("00e9"), "\xC3\xA9");
  EXPECT_EQ(action::hex_to_string("00E9"), "\xC3\xA9");
  EXPECT_EQ(action::hex_to_string("0041"), "A");
  EXPECT_EQ(action::hex_to_string("0000"), std::string(1, '\0'));
  EXPECT_EQ(action::hex_to_string("zz"), std::string(1, '\0'));
  EXPECT_ANY_THROW(action::hex_to_string("d800"));
}

TEST(EntryTextTest, CharacterClasses) {
  // The list of valid names appended to every invalid-property message.
  std::string const names = "\nalnum,alpha,digit,lower,title,upper,xdigit, or range ex: 'range(a-zA-Z0123)'";
  struct Case {
    std::string text;
    std::string stored;
    std::string error;  // empty: none
  };
  for (Case const& c : std::vector<Case>{
           {"[:alpha:]", "[:alpha:]", ""},
           {"[:xdigit:]", "[:xdigit:]", ""},
           {"[:Alpha:]", "[:none:]", "Invalid character property[:Alpha:]" + names},
           {"[:ab:]", "[:none:]", "Invalid character property[:ab:]" + names},
           {"[::]", "[:none:]", "Invalid character property[::]" + names},
           {"", "[:none:]", "Invalid character property" + names},
           {"[:range(A-Za-z#):]", "[:#A-Za-z##:]", ""},
           {"[:range(a\\.z):]", "[:#a\\.z#:]", ""},
           {"[:range(\\u00e9):]", "[:#\xC3\xA9#:]", ""},
           {"[:range():]", "[:##:]", ""},
           {"[:range(a\\-z):]", "[:none:]",
            "Invalid character class format.Invalid escaped character [0x2d(-)]"},
           {"[:range(:range(a-z):):]", "[:none:]",
            "Deprecated character class format, use square bracket, ex [A-Za-z#]"},
       }) {
    // A fresh blackboard for each case, so each case's records are checked alone.
    BoundBlackboard const bound;
    // Filed where the class begins in the source.
    std::string const source = "x\n\tab" + c.text;
    EXPECT_EQ(action::check_character_class(c.text, range_of(source, "b" + c.text)), c.stored)
        << c.text;
    // A valid class must file no record at all.
    Lines const expected = c.error.empty() ? Lines{} : Lines{"0 2,6 0 " + c.error};
    EXPECT_EQ(diagnostic_lines(bound), expected) << c.text;
  }
}

}  // namespace
