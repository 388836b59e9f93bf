/*
 * Table-driven tests for the qor::string helpers. They cover prefix and suffix checks,
 * case-insensitive comparison, finding the n-th separator, quote stripping, in-place editing,
 * joining, the split_vector and split_set overloads, typographic cleanup and escape handling in
 * clean_and_trim. They also cover name capitalisation and the utf8 exceptions that escape on
 * malformed input. The split overloads are wrapped into one std::function signature, so each
 * splitting rule runs against every overload. Each failing case prints its input.
 */
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

#include "foundation/exception.h"
#include "foundation/name_forms.h"
#include "foundation/split_join.h"
#include "foundation/string_utils.h"
#include "foundation/text_cleanup.h"
#include "foundation/utf8.h"

namespace {

using Pieces = std::vector<std::string>;
using namespace qor::string;

// --- Comparison and search -------------------------------------------------

TEST(StringUtilsTest, AffixesAndCaseInsensitiveEquality) {
  // An empty prefix or suffix always matches, and one longer than the text never does.
  EXPECT_TRUE(starts_with("abc", "ab"));
  EXPECT_TRUE(starts_with("abc", ""));
  EXPECT_FALSE(starts_with("ab", "abc"));
  EXPECT_FALSE(starts_with("abc", "b"));
  EXPECT_TRUE(ends_with("abc", "bc"));
  EXPECT_TRUE(ends_with("", ""));
  EXPECT_FALSE(ends_with("bc", "abc"));
  EXPECT_FALSE(ends_with("abc", "ab"));

  EXPECT_TRUE(iequals("HeLLo", "hello"));
  EXPECT_TRUE(iequals("", ""));
  EXPECT_FALSE(iequals("hello", "hell"));
  // '[' and '{' differ by the same 0x20 bit as upper and lower-case letters, so this fails only if
  // folding is limited to letters.
  EXPECT_FALSE(iequals("a[", "A{"));
  // Only ASCII letters are folded.
  EXPECT_FALSE(iequals("\xC3\x89", "\xC3\xA9"));
}

TEST(StringUtilsTest, Findn) {
  struct Case { char const* text; char c; int n; size_t expected; } const cases[] = {
      {"a/b/c/d", '/', 2, 3}, {"a/b/c/d", '/', 1, 1}, {"a/b/c/d", '/', 3, 5},
      {"a/b/c/d", '/', 4, 7}, {"/a/b", '/', 1, 2},    {"a/b", '/', 0, 0},
      {"a/b", '/', -1, 0},    {"", '/', 1, 0},
  };
  // findn gives the index of the n-th c and the text length when there are fewer ("a/b/c/d" with n
  // 4 gives 7). A separator at index 0 is not counted, so "/a/b" with n 1 gives 2, and n of 0 or
  // less gives 0.
  for (auto const& k : cases) {
    EXPECT_EQ(findn(k.text, k.c, k.n), k.expected) << k.text << ' ' << k.n;
  }
}

TEST(StringUtilsTest, StripQuotes) {
  // Text starting with a quote loses its first and last characters, whatever the last one is; a
  // lone quote is kept, and text not starting with a quote is unchanged.
  EXPECT_EQ(strip_quotes("\"abc\""), "abc");
  EXPECT_EQ(strip_quotes("\"abc"), "ab");
  EXPECT_EQ(strip_quotes("\""), "\"");
  EXPECT_EQ(strip_quotes("\"\""), "");
  EXPECT_EQ(strip_quotes("abc\""), "abc\"");
  EXPECT_EQ(strip_quotes(""), "");
}

// --- In-place editing ------------------------------------------------------

TEST(StringUtilsTest, TrimBlanks) {
  // Every byte from 0x00 to 0x0D and the space is trimmed at both ends, which covers NUL and
  // control bytes like 0x01, while inner blanks stay.
  EXPECT_EQ(trim_blanks(" \t\r\n\v\f\x01" "a b\x0D "), "a b");
  EXPECT_EQ(trim_blanks(std::string("\0x\0", 3)), "x");
  // Bytes above 0x0D other than the space stay, UTF-8 ones too.
  EXPECT_EQ(trim_blanks("\x0E\xC2\xA0x\xC2\xA0"), "\x0E\xC2\xA0x\xC2\xA0");
  EXPECT_EQ(trim_blanks("  "), "");
  EXPECT_EQ(trim_blanks(""), "");
}

TEST(StringUtilsTest, ReplaceAll) {
  struct Case { std::string text, from, to, expected; } const cases[] = {
      {"aaa", "a", "aa", "aaaaaa"},
      {"abab", "ab", "xab", "xabxab"},
      {"abcabc", "bc", "", "aa"},
      {"abc", "x", "y", "abc"},
      {"aaaa", "aa", "b", "bb"},
      {"", "a", "b", ""},
      {"abc", "", "x", "abc"},
  };
  // Scanning continues after each inserted replacement, so a replacement holding the pattern is
  // not expanded again. Matches do not overlap ("aaaa" with "aa" gives "bb"), and an empty pattern
  // leaves the text alone.
  for (auto const& k : cases) {
    std::string text = k.text;
    replace_all(text, k.from, k.to);
    EXPECT_EQ(text, k.expected) << k.text << ": " << k.from << " -> " << k.to;
  }
}

TEST(StringUtilsTest, SpaceDashAndLineCleaning) {
  struct Case { void (*edit)(std::string&); std::string text, expected; } const cases[] = {
      {clean_multi_spaces, "x   y  z", "x y z"},
      {clean_multi_spaces, "  a  ", " a "},
      {clean_multi_spaces, "a\t\tb", "a\t\tb"},
      {clean_dashes, "a - b - c", "a b c"},
      {clean_dashes, " - - ", " "},
      {clean_dashes, "a-b a -b a- b", "a-b a -b a- b"},
      {clean_dashes, "a  -  b", "a   b"},
      {cleanup_crlf, "a\r\nb\n\rc", "abc"},
      {cleanup_crlf, "\n", ""},
  };
  // clean_multi_spaces shrinks runs of the space character only, keeping one at each edge.
  // clean_dashes drops a dash only with a space on each side, taking one neighbouring space with
  // it, so "a  -  b" becomes "a   b". cleanup_crlf deletes every CR and LF outright.
  for (auto const& k : cases) {
    std::string text = k.text;
    k.edit(text);
    EXPECT_EQ(text, k.expected) << '"' << k.text << '"';
  }
}

// --- Joining ---------------------------------------------------------------

TEST(JoinTest, Bounds) {
  std::vector<std::string> const items = {"a", "b", "c"};
  std::set<std::string> const set(items.begin(), items.end());
  struct Case { int from, to; char const* expected; } const cases[] = {
      {0, -1, "a,b,c"}, {1, -1, "b,c"}, {-2, -1, "c"}, {2, 1, ""},  {0, 2, "a,b"},
      {1, 2, "b"},      {0, 0, ""},     {-4, -1, "a,b,c"}, {0, -4, ""},
      // Out-of-range bounds are clamped to the items.
      {-10, -1, "a,b,c"}, {0, 10, "a,b,c"}, {5, 10, ""},
  };
  // Bounds form a half-open range, and a negative bound k stands for count + 1 + k. With three
  // items, -1 is 3 and -2 is 2, so (-2, -1) gives "c"; an empty or reversed range gives "".
  for (auto const& k : cases) {
    EXPECT_EQ(join(items, ",", k.from, k.to), k.expected) << k.from << ' ' << k.to;
    EXPECT_EQ(join(set, ",", k.from, k.to), k.expected) << k.from << ' ' << k.to;
  }
  EXPECT_EQ(join(items, ", "), "a, b, c");
  EXPECT_EQ(join(std::vector<std::string>{}, ","), "");
  // Empty items are joined too, so two of them give just the separator.
  EXPECT_EQ(join(std::vector<std::string>{"", ""}, "-"), "-");
}

TEST(JoinTest, SetJoinsInOrder) {
  // A set is joined in its sorted order.
  EXPECT_EQ(join(std::set<std::string>{"c", "a", "b"}, "+"), "a+b+c");
}

// --- Splitting -------------------------------------------------------------

// The overloads of one separator kind, brought to one signature so that the
// same cases run through each.
using Split = std::function<Pieces(std::string const& text, bool drop_empty)>;

// Wraps the four single-character overloads: appending from a view, returning from a whole string,
// appending from a range and returning from a range.
std::vector<Split> single_separator_splits() {
  return {
      [](std::string const& s, bool drop) {
        Pieces p;
        split_vector(p, std::string_view(s), ',', drop);
        return p;
      },
      [](std::string const& s, bool drop) { return split_vector(s, ',', drop); },
      [](std::string const& s, bool drop) {
        Pieces p;
        split_vector(p, s.cbegin(), s.cend(), ',', drop);
        return p;
      },
      [](std::string const& s, bool drop) { return split_vector(s.cbegin(), s.cend(), ',', drop); },
  };
}

// Wraps the three separator-list overloads: appending from a range, appending from a string and
// returning from a string.
std::vector<Split> separator_list_splits(char const* list) {
  return {
      [list](std::string const& s, bool drop) {
        Pieces p;
        split_vector(p, s.cbegin(), s.cend(), list, drop);
        return p;
      },
      [list](std::string const& s, bool drop) {
        Pieces p;
        split_vector(p, s, list, drop);
        return p;
      },
      [list](std::string const& s, bool drop) { return split_vector(s, list, drop); },
  };
}

TEST(SplitTest, SingleSeparatorMergesRuns) {
  auto const splits = single_separator_splits();
  for (size_t i = 0; i < splits.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "overload " << i);
    // With one separator character, a run of separators counts as one. A run at either end still
    // leaves one empty piece there, which drop_empty removes.
    EXPECT_EQ(splits[i](",a,,b,", false), (Pieces{"", "a", "b", ""}));
    EXPECT_EQ(splits[i](",a,,b,", true), (Pieces{"a", "b"}));
    EXPECT_EQ(splits[i](",,,a,,,", false), (Pieces{"", "a", ""}));
    EXPECT_EQ(splits[i]("a", false), (Pieces{"a"}));
    EXPECT_EQ(splits[i](",", false), (Pieces{"", ""}));
    EXPECT_EQ(splits[i](",", true), Pieces{});
  }
}

TEST(SplitTest, SeparatorListKeepsEveryPiece) {
  auto const splits = separator_list_splits(",;");
  for (size_t i = 0; i < splits.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "overload " << i);
    // A separator list splits at every separator, so neighbours leave an empty piece between them
    // and ";," gives three empty pieces.
    EXPECT_EQ(splits[i](",a,,b,", false), (Pieces{"", "a", "", "b", ""}));
    EXPECT_EQ(splits[i](",a,,b,", true), (Pieces{"a", "b"}));
    EXPECT_EQ(splits[i]("a;b,c", false), (Pieces{"a", "b", "c"}));
    EXPECT_EQ(splits[i](";,", false), (Pieces{"", "", ""}));
    // The list's terminating NUL is not a separator.
    EXPECT_EQ(splits[i](std::string("a\0b", 3), false), (Pieces{std::string("a\0b", 3)}));
  }
}

TEST(SplitTest, EmptyInput) {
  std::string const empty;
  // The overloads taking a whole string return nothing for an empty one ...
  EXPECT_EQ(split_vector(empty, ','), Pieces{});
  EXPECT_EQ(split_vector(empty, ","), Pieces{});
  // ... while views, ranges and appending forms deliver one empty piece.
  EXPECT_EQ(split_vector(empty.cbegin(), empty.cend(), ','), Pieces{""});
  EXPECT_EQ(split_vector(empty.cbegin(), empty.cend(), ',', true), Pieces{});
  Pieces view, range, list_range, list_string;
  split_vector(view, std::string_view(), ',');
  split_vector(range, empty.cbegin(), empty.cend(), ',');
  split_vector(list_range, empty.cbegin(), empty.cend(), ",");
  split_vector(list_string, empty, ",");
  for (Pieces const* p : {&view, &range, &list_range, &list_string}) EXPECT_EQ(*p, Pieces{""});
  Pieces dropped;
  split_vector(dropped, std::string_view(), ',', true);
  split_vector(dropped, empty.cbegin(), empty.cend(), ',', true);
  split_vector(dropped, empty.cbegin(), empty.cend(), ",", true);
  split_vector(dropped, empty, ",", true);
  // With drop_empty, no form adds anything for empty input.
  EXPECT_EQ(dropped, Pieces{});
}

TEST(SplitTest, AppendsToCallersVector) {
  std::string const text = "a,b";
  Pieces pieces = {"x"};
  split_vector(pieces, std::string_view(text), ',');
  split_vector(pieces, text.cbegin(), text.cend(), ',');
  split_vector(pieces, text.cbegin(), text.cend(), ",");
  split_vector(pieces, text, ",");
  // Each appending overload keeps what is there: "x" stays first, and each call adds its own "a"
  // and "b".
  EXPECT_EQ(pieces, (Pieces{"x", "a", "b", "a", "b", "a", "b", "a", "b"}));
}

TEST(SplitTest, SplitSetReplacesContents) {
  std::set<std::string> set = {"old"};
  // Pieces follow the single-separator rules: the ",," run gives no empty piece, while the leading
  // comma in ",a" does, and duplicates collapse in the set.
  split_set(set, "a,,b", ',');
  EXPECT_EQ(set, (std::set<std::string>{"a", "b"}));
  split_set(set, ",a", ',');
  EXPECT_EQ(set, (std::set<std::string>{"", "a"}));
  split_set(set, "b,a,b", ',');
  EXPECT_EQ(set, (std::set<std::string>{"a", "b"}));
  // Empty text leaves the earlier contents in place rather than clearing the set.
  split_set(set, "", ',');
  EXPECT_EQ(set, (std::set<std::string>{"a", "b"}));
}

// --- Cleaning into a new string --------------------------------------------

TEST(TextCleanupTest, CleanupInputFoldsTypographicMarks) {
  EXPECT_EQ(cleanup_input("\xE2\x80\x9Cword\xE2\x80\x9D"), "\"word\"");
  // U+2019 is left for cleanup_input_data; other non-ASCII text stays too.
  EXPECT_EQ(cleanup_input("it\xE2\x80\x99s caf\xC3\xA9"), "it\xE2\x80\x99s caf\xC3\xA9");
  // The converter table holds exactly 14 mappings, the 14 code points checked below, so adding a
  // mapping means extending this test.
  EXPECT_EQ(qor_input_converter.size(), 14u);
  EXPECT_EQ(cleanup_input("\u2018\u201B\u2032\u2035\u201A\u201C\u201D\u201E\u201F\u2033\u2036\u204E"
                          "\u0141\u0142"),
            "'''',\"\"\"\"\"\"*ll");
}

TEST(TextCleanupTest, CleanupInputDataFoldsSingleQuotesOnly) {
  // Only the single-quote marks become '; double marks and other non-ASCII letters stay as they
  // are.
  EXPECT_EQ(cleanup_input_data("\u2018it\u2019s\u2019"), "'it's'");
  EXPECT_EQ(cleanup_input_data("\u201Cx\u201D \u0141"), "\u201Cx\u201D \u0141");
}

TEST(TextCleanupTest, CleanupNormalizedEntry) {
  constexpr int32_t kUntouched = 7;
  struct Case { std::string entry, expected; int32_t status; } const cases[] = {
      {"New York", "new york", 2},
      {"\xC3\x89nergie", "energie", 2},
      {"new york", "new york", kUntouched},
      {"a - b", "a b", 1},
      {"A - B - C", "a b c", 1},
      {"ab_c", "ab_c", kUntouched},
      // A hyphen that is not spaced leaves the status alone even when
      // normalisation changed the entry.
      {"A-B", "a-b", kUntouched},
      {"- a", "- a", kUntouched},
      {"a -", "a -", kUntouched},
      // Only the first hyphen or underscore is looked at.
      {"a_b - c", "a_b - c", kUntouched},
      {"a _ b - c", "a _ b c", 1},
  };
  // When the entry holds a hyphen or underscore, only the first one decides. If it has a space on
  // each side, spaced hyphens are removed and status becomes 1; otherwise status is left alone.
  // Without either character, status becomes 2 if normalisation changed the entry. In "a _ b - c"
  // the spaced underscore sets off the cleanup that removes the hyphen.
  for (auto const& k : cases) {
    int32_t status = kUntouched;
    EXPECT_EQ(cleanup_normalized_entry(k.entry, status), k.expected) << k.entry;
    EXPECT_EQ(status, k.status) << k.entry;
  }
}

// --- clean_and_trim ----------------------------------------------------------

TEST(CleanAndTrimTest, TrimsAndCollapsesSpaces) {
  struct Case { std::string text, expected; } const cases[] = {
      {"  a   b \n", "a b"},
      {"\t\r x \x01", "x"},
      {std::string("\0a\0", 3), "a"},
      {" \xC3\xA9 ", "\xC3\xA9"},
      {" \x0E ", "\x0E"},
      {"   ", ""},
      {"", ""},
      // Escapes are resolved before trimming.
      {"\\u0020a\\x20\\x20b", "a b"},
  };
  // As with trim_blanks, bytes up to 0x0D and spaces go at the ends while other bytes stay; inner
  // space runs also shrink to one, and none of these rows sets an error.
  for (auto const& k : cases) {
    std::string text = k.text;
    qor::string::unicode::ErrorCode error;
    clean_and_trim(text, {}, &error);
    EXPECT_EQ(text, k.expected) << '"' << k.text << '"';
    EXPECT_EQ(error.code, 0);
  }
}

TEST(CleanAndTrimTest, EscapesAndTheirErrors) {
  {
    std::string text = "a\\.b";
    qor::string::unicode::ErrorCode error;
    // An unknown escape loses its backslash and keeps its character, and is reported as code 1
    // with the byte in hex and as text.
    clean_and_trim(text, {}, &error);
    EXPECT_EQ(text, "a.b");
    EXPECT_EQ(error.code, 1);
    EXPECT_EQ(error.message, "Invalid escaped character [0x2e(.)]");
  }
  {
    std::string text = "a\\.b";
    qor::string::unicode::ErrorCode error;
    // The second argument lists characters whose escape is kept verbatim and unreported.
    clean_and_trim(text, {'.'}, &error);
    EXPECT_EQ(text, "a\\.b");
    EXPECT_EQ(error.code, 0);
  }
  {
    // The first pass leaves one backslash of a doubled one, which the second
    // pass reads as an escape of its own; both report into the same record.
    std::string text = "\\\\.";
    qor::string::unicode::ErrorCode error;
    clean_and_trim(text, {}, &error);
    EXPECT_EQ(text, ".");
    EXPECT_EQ(error.message,
              "Invalid escaped character [0x5c(\\)]Invalid escaped character [0x2e(.)]");
  }
  std::string short_escape = "\\u12";
  EXPECT_THROW(clean_and_trim(short_escape, {}, nullptr), qor::Exception);
}

// --- Names -----------------------------------------------------------------

struct NameCase {
  std::string word;
  char separator;
  std::string expected;
};

TEST(NameFormsTest, CamelCaseWord) {
  NameCase const cases[] = {
      {"new york", '_', "New_York"},
      {"new york", '\0', "NewYork"},
      {"McDonald", '\0', "Mcdonald"},
      {"e.on", '\0', "E.On"},
      {"jean-paul sartre", '-', "Jean-Paul-Sartre"},
      {"\xC3\xA9" "COLE normale", '_', "\xC3\x89" "cole_Normale"},
      {"", '_', ""},
      // The first code point of a part is taken as it is, even a blank.
      {"a  b", '_', "A_ b"},
      {" ab", '_', " ab"},
  };
  // Each part gets its first code point upper-cased and the rest lower-cased, so inner capitals
  // are lost. A space becomes the separator, and '\0' joins the parts with nothing between.
  for (auto const& k : cases) {
    EXPECT_EQ(camel_case_word(k.word, k.separator), k.expected) << k.word;
  }
}

TEST(NameFormsTest, UriCamelCaseWordKeepsInnerCapitals) {
  NameCase const cases[] = {
      {"McDonald", '\0', "McDonald"},
      {"IBM research", '\0', "IbmResearch"},
      {"new york", '_', "New_York"},
      {"ABCdEF", '\0', "AbcdEF"},
      // Each part starts over: capitals after a separator or full stop are
      // lower-cased again until the first other code point.
      {"McDonald SMITH", '\0', "McDonaldSmith"},
      {"aB.CD", '\0', "Ab.Cd"},
      {"", '\0', ""},
  };
  for (auto const& k : cases) {
    // A run of capitals at the start of a part is lowered, but capitals after the first other code
    // point are kept, so "ABCdEF" gives "AbcdEF".
    EXPECT_EQ(uri_camel_case_word(k.word, k.separator), k.expected) << k.word;
  }
  // make_uri joins the parts with nothing between them, treating a hyphen as a part break too, and
  // gives plain ASCII letters for the non-ASCII ones here.
  EXPECT_EQ(make_uri("S\xC3\xA3o Paulo"), "SaoPaulo");
  EXPECT_EQ(make_uri("\xC3\x85lesund-\xC3\x89" "COLE"), "AlesundEcole");
}

// --- Malformed UTF-8 -------------------------------------------------------

TEST(MalformedUtf8Test, PropagatesTheLibrarysError) {
  using Function = std::function<std::string(std::string const&)>;
  int32_t status = 0;
  std::vector<std::pair<char const*, Function>> const functions = {
      {"cleanup_input", cleanup_input},
      {"cleanup_input_data", cleanup_input_data},
      {"cleanup_normalized_entry",
       [&](std::string const& s) { return cleanup_normalized_entry(s, status); }},
      {"camel_case_word", [](std::string const& s) { return camel_case_word(s, '_'); }},
      {"uri_camel_case_word", [](std::string const& s) { return uri_camel_case_word(s, '_'); }},
      {"make_uri", make_uri},
  };
  // Each input must raise the named utf8 exception type, the last only the shared base
  // utf8::exception; none of the functions catches or replaces the error.
  for (auto const& [name, function] : functions) {
    EXPECT_THROW(function("ab\xC3"), utf8::not_enough_room) << name;
    EXPECT_THROW(function("a\xC3(b"), utf8::invalid_utf8) << name;
    EXPECT_THROW(function("\xED\xA0\x80"), utf8::exception) << name;
  }
  // None of the throwing calls wrote status, so it keeps its starting 0.
  EXPECT_EQ(status, 0);
}

}  // namespace
