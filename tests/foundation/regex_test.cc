/*
 * Tests qor::Regex with its match record SMatch, the RegexIterator walk, RegexReplace, and the
 * compiled-pattern cache reached through RegexFactory and zek_regex. A search fills SMatch with
 * one record per group plus the searched range. The iterator repeats the search from where the
 * last match ended. The factory gives equal Regex values for a repeated pattern and case flag,
 * including when many threads ask at once.
 */
#include "foundation/regex.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::vector<std::string> texts(qor::SMatch const& match) {
  std::vector<std::string> out;
  // Collects every record's text in order, so several searches into one SMatch show up as one
  // longer list.
  for (auto const& sub : match.sub_matches) out.push_back(sub.str);
  return out;
}

TEST(RegexTest, SearchAppendsEveryGroup) {
  qor::Regex const regex("(a)(b)?", false);
  std::string const text = "xa";
  qor::SMatch match;
  ASSERT_TRUE(regex.regex_search(text, match));
  // There are three records, the whole match plus two groups; the optional group that did not take
  // part has matched false, empty text and an empty range.
  ASSERT_EQ(match.size(), 3u);
  EXPECT_EQ(match[0].str, "a");
  EXPECT_EQ(match[0].first - text.begin(), 1);
  EXPECT_EQ(match[0].second - text.begin(), 2);
  EXPECT_TRUE(match[1].matched);
  EXPECT_FALSE(match[2].matched);
  EXPECT_EQ(match[2].str, "");
  EXPECT_EQ(match[2].first, match[2].second);
  EXPECT_EQ(match.subject_begin, text.begin());
  EXPECT_EQ(match.subject_end, text.end());

  std::string const second = "ab";
  ASSERT_TRUE(regex.regex_search(second, match));
  // A second search into the same SMatch appends: the first search's records "a", "a", "" stay,
  // and "ab", "a", "b" follow.
  EXPECT_THAT(texts(match), ElementsAre("a", "a", "", "ab", "a", "b"));

  qor::SMatch untouched;
  // A failed search leaves the record as it was.
  EXPECT_FALSE(regex.regex_search(std::string("xyz"), untouched));
  EXPECT_EQ(untouched.size(), 0u);
}

TEST(RegexTest, RangeSearchTreatsItsStartAsTheStartOfText) {
  qor::Regex const regex("^b", false);
  std::string const text = "ab";
  qor::SMatch match;
  // The range overload treats its start as the start of text, so ^b matches at offset 1 there,
  // though not in the whole string; offsets still point into the original string.
  EXPECT_FALSE(regex.regex_search(text, match));
  ASSERT_TRUE(regex.regex_search(text.begin() + 1, text.end(), match));
  EXPECT_EQ(match.subject_begin, text.begin() + 1);
  EXPECT_EQ(match[0].first - text.begin(), 1);
}

TEST(RegexTest, MatchNeedsTheWholeText) {
  qor::Regex const regex("(\\d+)kg", false);
  std::string const text = "5kg";
  EXPECT_TRUE(regex.regex_match(text));
  // regex_match needs the pattern to cover all of the input: "5kgs" has a byte too many, and the
  // pointer range cut at 2 holds only "5k".
  EXPECT_FALSE(regex.regex_match(std::string("5kgs")));
  EXPECT_TRUE(regex.regex_match(text.data(), text.data() + text.size()));
  EXPECT_FALSE(regex.regex_match(text.data(), text.data() + 2));
  qor::SMatch match;
  ASSERT_TRUE(regex.regex_match(text, match));
  // The match overload records the whole match and the one group.
  EXPECT_THAT(texts(match), ElementsAre("5kg", "5"));
}

TEST(RegexTest, EmptyExpressionMatchesNothing) {
  // A default-constructed Regex matches nothing, not even empty text; replacing copies the text
  // unchanged, and the iterator starts at the end.
  qor::Regex const regex;
  qor::SMatch match;
  EXPECT_TRUE(regex.empty());
  EXPECT_FALSE(regex.regex_search(std::string("a"), match));
  EXPECT_FALSE(regex.regex_match(std::string("")));
  EXPECT_EQ(qor::RegexReplace("abc", regex, "x"), "abc");
  std::string const text = "abc";
  EXPECT_EQ(qor::RegexIterator(regex, text.begin(), text.end()), qor::RegexIterator());
}

TEST(RegexTest, InvalidPatternThrowsBoostError) {
  try {
    qor::Regex("a(b", false);
    FAIL() << "unbalanced parenthesis accepted";
  } catch (std::runtime_error const& error) {
    // The message comes from the regex engine; only a fragment shared by "parenthesis" and
    // "parentheses" is required.
    EXPECT_THAT(error.what(), HasSubstr("parenthes"));
  }
}

TEST(RegexReplaceTest, PerlFormat) {
  qor::Regex const regex("([a-z])([0-9])", false);
  EXPECT_EQ(qor::RegexReplace("no match", qor::Regex("\\d", false), "#"), "no match");
  // The format is Perl style: $1 and ${2} are groups, $& the whole match and $$ a dollar sign.
  // Text between matches is copied, so "a1 b2" with "$1" gives "a b".
  EXPECT_EQ(qor::RegexReplace("a1 b2", regex, "$1"), "a b");
  EXPECT_EQ(qor::RegexReplace("a1 b2", regex, "<$&|${2}$1>"), "<a1|1a> <b2|2b>");
  EXPECT_EQ(qor::RegexReplace("a1", regex, "$$"), "$");
}

// Records the offset and text of each match, checking on every step that the match reports the
// whole subject and not only the rest after the last match.
std::vector<std::pair<long, std::string>> walk(char const* pattern, std::string const& text) {
  std::vector<std::pair<long, std::string>> matches;
  qor::Regex const regex(pattern, false);
  for (qor::RegexIterator it(regex, text.begin(), text.end()), end; it != end; ++it) {
    EXPECT_EQ(it->subject_begin, text.begin());
    EXPECT_EQ(it->subject_end, text.end());
    matches.emplace_back((*it)[0].first - text.begin(), (*it)[0].str);
    if (matches.size() > 10) break;  // an endless walk fails below
  }
  return matches;
}

TEST(RegexIteratorTest, WalksSuccessiveMatches) {
  using M = std::pair<long, std::string>;
  EXPECT_THAT(walk("\\{(\\w+)\\}", "{a} and {bc}"), ElementsAre(M{0, "{a}"}, M{8, "{bc}"}));
  EXPECT_THAT(walk("b", "abab"), ElementsAre(M{1, "b"}, M{3, "b"}));
  EXPECT_THAT(walk("b", ""), ElementsAre());
  EXPECT_THAT(walk("z", "abc"), ElementsAre());
  // A resumed search starts afresh where the previous match ended.
  EXPECT_THAT(walk("^a", "aaa"), ElementsAre(M{0, "a"}, M{1, "a"}, M{2, "a"}));
  // The same holds for \b: offset 1 in "aa a" counts as a word start, though it lies between two
  // letters.
  EXPECT_THAT(walk("\\ba", "aa a"), ElementsAre(M{0, "a"}, M{1, "a"}, M{3, "a"}));
}

TEST(RegexIteratorTest, MovesPastEmptyMatches) {
  using M = std::pair<long, std::string>;
  // After an empty match, the next search first tries for a non-empty match at the same place,
  // which is how "|a" finds "a" at 0. Failing that, it moves one character on. For "x*" on "ab"
  // this gives empty matches at 0 and 1 and none at the end.
  EXPECT_THAT(walk("x*", "ab"), ElementsAre(M{0, ""}, M{1, ""}));
  EXPECT_THAT(walk("a*", "baa"), ElementsAre(M{0, ""}, M{1, "aa"}));
  EXPECT_THAT(walk("|a", "a"), ElementsAre(M{0, ""}, M{0, "a"}));
  // A step never lands inside a two-byte character.
  EXPECT_THAT(walk("x*", "\xc3\xa9z"), ElementsAre(M{0, ""}, M{2, ""}));
}

TEST(RegexFactoryTest, CachesByPatternAndCaseFlag) {
  qor::RegexFactory factory;
  qor::Regex const sensitive = factory.make_regex("abc", false);
  qor::Regex const insensitive = factory.make_regex("abc", true);
  // A repeated pattern and case flag give an equal Regex, while another flag or pattern gives an
  // unequal one.
  EXPECT_EQ(factory.make_regex("abc", false), sensitive);
  EXPECT_EQ(factory.make_regex("abc", true), insensitive);
  EXPECT_NE(sensitive, insensitive);
  EXPECT_FALSE(sensitive.regex_match(std::string("ABC")));
  EXPECT_TRUE(insensitive.regex_match(std::string("ABC")));
  EXPECT_NE(factory.make_regex("abd", false), sensitive);
}

TEST(RegexFactoryTest, FailedCompilationIsNotCached) {
  qor::RegexFactory factory;
  EXPECT_THROW(factory.make_regex("(", false), std::runtime_error);
  // The second call throws again instead of returning anything kept from the first.
  EXPECT_THROW(factory.make_regex("(", false), std::runtime_error);
  EXPECT_THROW(qor::zek_regex("a(b"), std::runtime_error);
  EXPECT_THROW(qor::zek_regex("a(b"), std::runtime_error);
  // The global lock was released by the failures.
  EXPECT_TRUE(qor::zek_regex("ab").regex_match(std::string("ab")));
}

TEST(ZekRegexTest, ShortcutsCompileWithTheirCaseFlag) {
  EXPECT_FALSE(qor::zek_regex("word").regex_match(std::string("WORD")));
  EXPECT_TRUE(qor::zek_regex_case_insenitive("word").regex_match(std::string("WORD")));
  // An inline (?i) in the pattern makes it case-insensitive even through the case-sensitive
  // shortcut.
  EXPECT_TRUE(qor::zek_regex("(?i)word").regex_match(std::string("WORD")));
  EXPECT_EQ(qor::zek_regex("word"), qor::zek_regex("word"));
  // The static get_regex with true gives a Regex equal to the one from the case-insensitive
  // shortcut.
  EXPECT_EQ(qor::RegexFactory::get_regex("word", true), qor::zek_regex_case_insenitive("word"));
}

TEST(ZekRegexTest, ThreadsShareOneCompiledExpressionPerPattern) {
  constexpr int kThreads = 8;
  std::vector<std::string> patterns;
  for (int i = 0; i < 16; ++i) patterns.push_back("thread_test_" + std::to_string(i) + "[a-z]+");
  std::vector<std::vector<qor::Regex>> results(kThreads);
  std::atomic<int> waiting{kThreads};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread counts down and then spins until the last has arrived, so the first requests
      // start together.
      --waiting;
      while (waiting.load() > 0) std::this_thread::yield();
      // Each thread asks in its own order, so first requests collide.
      for (std::size_t i = 0; i < patterns.size(); ++i) {
        // Thread t asks for pattern (i + t) mod 16, so at each step the threads want different
        // patterns; thread 3, for example, starts with pattern 3.
        std::size_t const p = (i + t) % patterns.size();
        results[t].push_back(qor::zek_regex(patterns[p]));
      }
      // Rotating right by t restores pattern order: element i held pattern (i + t) mod 16, so for
      // thread 3 the new first element is the old element 13, pattern 0.
      std::rotate(results[t].begin(), results[t].end() - t, results[t].end());
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t p = 0; p < patterns.size(); ++p) {
    // Each thread's Regex for a pattern equals thread 0's and a fresh lookup, so colliding first
    // requests did not give unequal results.
    EXPECT_EQ(results[0][p], qor::zek_regex(patterns[p])) << patterns[p];
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(results[t][p], results[0][p]) << patterns[p];
  }
}

}  // namespace
