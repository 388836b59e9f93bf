#include "afst/guesser_lookup.h"

#include <memory>
#include <string>
#include <vector>

#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

#include "afst/afst.h"
#include "afst/builder.h"
#include "afst/guesser_session.h"
#include "afst/word_lookup.h"
#include "support/lexicon.h"

namespace {

using qor::afst::AFst;
using qor::afst::GuesserLookup;
using qor::afst::GuesserLookupSession;
using qor::afst::ResultEntry;
using zentak_test::make_lexicon;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// A guesser transducer that accepts the words and outputs them as they are.
std::shared_ptr<AFst> guesser(const std::vector<std::string>& words) {
  std::vector<std::string> lines;
  for (const std::string& word : words) lines.push_back(word + ":" + word);
  return make_lexicon(lines);
}

const ResultEntry* find_candidate(const std::vector<ResultEntry>& entries,
                                  const std::string& analysis) {
  const ResultEntry* found = nullptr;
  for (const ResultEntry& entry : entries) {
    if (entry.analysis != analysis) continue;
    EXPECT_EQ(found, nullptr) << analysis << " collected twice";
    found = &entry;
  }
  return found;
}

// ---- The search -------------------------------------------------------------

// Each repair kind on its own, with the score the table of weights gives.
TEST(GuesserLookupSessionTest, ScoresEachRepairKind) {
  struct Case {
    std::vector<std::string> accepted;
    std::string word, candidate;
    double score;
    int fixes;
  } const cases[] = {
      // Positions 0 to n of an n-byte word weigh 100 each without a repair.
      {{"house"}, "house", "house", 1.0, 0},
      // Deletion at byte 3 of 9 bytes, scored on the 8 bytes left.
      {{"absolute"}, "absxolute", "absolute", (8 * 100 + (3 + 60)) / 9.0 / 100, 1},
      {{"house", "hose"}, "hosue", "house", (5 * 100 + (2 + 80)) / 6.0 / 100, 1},
      {{"house"}, "hose", "house", (4 * 100 + (2 + 30)) / 5.0 / 100, 1},
      {{"house"}, "hous", "house", (4 * 100 + 20) / 5.0 / 100, 1},
      // A deletion that leaves the word one character short is completed at
      // the end: two repairs.
      {{"abcdefghij"}, "abcdefghji", "abcdefghij", (8 * 100 + (8 + 60) + 20) / 10.0 / 100, 2},
      // A transposition late in a long word weighs more than no repair.
      {{"abcdefghijklmnopqrstuvwxyz"},
       "abcdefghijklmnopqrstuvwyxz",
       "abcdefghijklmnopqrstuvwxyz",
       (26 * 100 + (23 + 80)) / 27.0 / 100,
       1},
  };
  for (const Case& c : cases) {
    GuesserLookupSession session(guesser(c.accepted));
    const std::vector<ResultEntry>& entries = session.lookup(c.word);
    const ResultEntry* const entry = find_candidate(entries, c.candidate);
    ASSERT_NE(entry, nullptr) << c.word;
    EXPECT_DOUBLE_EQ(entry->score, c.score) << c.word;
    EXPECT_EQ(entry->fixes, c.fixes) << c.word;
    EXPECT_EQ(entry->marker, "+guess");
    EXPECT_EQ(session.word(), c.word) << "every repair is undone";
    EXPECT_FALSE(session.cut_short());
  }
}

TEST(GuesserLookupSessionTest, NeverRepairsTheFirstCharacter) {
  GuesserLookupSession session(guesser({"house"}));
  // Deleting, swapping or inserting before the first character would find
  // "house".
  for (const char* word : {"xhouse", "ohuse", "ouse"}) {
    EXPECT_THAT(session.lookup(word), IsEmpty()) << word;
  }
  EXPECT_NE(find_candidate(session.lookup("hxouse"), "house"), nullptr);
}

// Arcs that read nothing are followed without a repair: an epsilon input
// and a marker anywhere, a "#end" marker into a final state at the end.
TEST(GuesserLookupSessionTest, FollowsArcsThatReadNothing) {
  struct Case {
    std::string line, word, candidate;
  } const cases[] = {
      {"hous:house", "hous", "house"},
      {"hous[#end1]:house", "hous", "house"},
      {"regex:ho[#mark1]use:house", "house", "house"},
  };
  for (const Case& c : cases) {
    GuesserLookupSession session(make_lexicon({c.line}));
    const ResultEntry* const entry = find_candidate(session.lookup(c.word), c.candidate);
    ASSERT_NE(entry, nullptr) << c.line;
    EXPECT_EQ(entry->fixes, 0) << c.line;
    EXPECT_DOUBLE_EQ(entry->score, 1.0) << c.line;
  }
}

// A "??" arc is never followed, but where the transducer has one the word
// has not left it: no repair is tried there.
TEST(GuesserLookupSessionTest, AnyCharacterArcKeepsAPositionFromRepairs) {
  GuesserLookupSession plain_session(guesser({"house"}));
  EXPECT_NE(find_candidate(plain_session.lookup("hoxuse"), "house"), nullptr);
  GuesserLookupSession any_session(make_lexicon({"house:house", "regex:ho.q:hoxq"}));
  EXPECT_THAT(any_session.lookup("hoxuse"), IsEmpty());
}

TEST(GuesserLookupSessionTest, NoStartStateFindsNothing) {
  GuesserLookupSession session(make_lexicon({}));
  EXPECT_THAT(session.lookup("house"), IsEmpty());
}

// A route that comes back to a state through arcs that read nothing does not
// go round again: the cycle neither keeps the search going nor repeats its
// outputs into candidates.
TEST(GuesserLookupSessionTest, EpsilonCycleIsNotGoneRound) {
  // h (z y)* z? i, with z and y on arcs that read nothing.
  qor::afst::Builder builder;
  builder.open_rule();
  builder.pushArc("h", "h");    // 0 -> 1
  builder.pushArc("EPS", "z");  // 1 -> 2
  builder.pushArc("i", "i");    // 2 -> 3
  builder.set_final();
  builder.addArc(2, 1, "eps", "y");
  builder.addArc(1, 3, "i", "i");
  builder.setProperties();
  GuesserLookupSession session(std::make_shared<AFst>(builder.simple_copy()));
  for (const char* word : {"hi", "hxi", "hix", "hxxi", "h", "ih"}) {
    for (const ResultEntry& entry : session.lookup(word)) {
      EXPECT_THAT(entry.analysis, Not(HasSubstr("y"))) << word;
    }
    EXPECT_FALSE(session.cut_short()) << word;
  }
  EXPECT_NE(find_candidate(session.lookup("hi"), "hi"), nullptr);
  EXPECT_NE(find_candidate(session.lookup("hi"), "hzi"), nullptr);
  EXPECT_NE(find_candidate(session.lookup("hxi"), "hi"), nullptr);
}

// Networks whose arcs that read nothing have too many paths, or too long
// ones, are cut short by the limits, keeping what was found.
TEST(GuesserLookupSessionTest, LimitsEndSearchesThatReadNothingForLong) {
  // "h", then `stages` states each joined to the next by `arcs` epsilon
  // arcs, then "i".
  auto chain = [](int stages, int arcs) {
    qor::afst::Builder builder;
    builder.open_rule();
    builder.pushArc("h", "h");
    for (int stage = 1; stage <= stages; ++stage) {
      builder.pushArc("eps", "eps");
      for (int extra = 1; extra < arcs; ++extra) builder.addArc(stage, stage + 1, "eps", "eps");
    }
    builder.pushArc("i", "i");
    builder.set_final();
    builder.setProperties();
    return std::make_shared<AFst>(builder.simple_copy());
  };
  // 2^40 paths: the step limit ends the search, after "hi" was found.
  GuesserLookupSession many_paths(chain(40, 2));
  EXPECT_NE(find_candidate(many_paths.lookup("hi"), "hi"), nullptr);
  EXPECT_TRUE(many_paths.cut_short());
  EXPECT_LE(many_paths.steps(), GuesserLookupSession::kMaxSteps + 1);
  // A route deeper than the level limit is not followed to its end.
  GuesserLookupSession long_route(chain(GuesserLookupSession::kMaxLevels, 1));
  EXPECT_THAT(long_route.lookup("hi"), IsEmpty());
  EXPECT_TRUE(long_route.cut_short());
  GuesserLookupSession short_route(chain(GuesserLookupSession::kMaxLevels - 10, 1));
  EXPECT_NE(find_candidate(short_route.lookup("hi"), "hi"), nullptr);
  EXPECT_FALSE(short_route.cut_short());
}

// A literal of several characters reads all of them.
TEST(GuesserLookupSessionTest, LongerLiteralReadsAllItsCharacters) {
  qor::afst::Builder builder;
  builder.open_rule();
  builder.pushArc("h", "h");
  builder.pushArc("ou", "ou");
  builder.pushArc("se", "se");
  builder.set_final();
  builder.setProperties();
  GuesserLookupSession session(std::make_shared<AFst>(builder.simple_copy()));
  const ResultEntry* const house = find_candidate(session.lookup("house"), "house");
  ASSERT_NE(house, nullptr);
  EXPECT_EQ(house->fixes, 0);
  for (const ResultEntry& entry : session.lookup("hose")) {
    EXPECT_NE(entry.fixes, 0) << "hose is not house: " << entry.analysis;
  }
}

// ---- The lookup -------------------------------------------------------------

class GuesserLookupTest : public ::testing::Test {
 protected:
  GuesserLookupTest()
      : lookup_(guesser({"house", "hose", "horse", "mouse", "cool", "absolute"}),
                make_lexicon({"house:house[+Noun]", "house:house[+Verb]", "hose:hose[+Noun]",
                         "cool:cool[+Adj]", "horse:horse[+Noun]"}),
                nullptr) {}

  GuesserLookup lookup_;
};

TEST_F(GuesserLookupTest, GivesTheLexiconReadingsOfTheBestCandidate) {
  EXPECT_EQ(lookup_.type(), 7);
  // "hosue" reaches "hose" by deleting the u and "house" by swapping s and
  // u; the swap scores higher.
  EXPECT_THAT(lookup_.up("hosue"), ElementsAre("house+Noun+guess+nf", "house+Verb+guess+nf"));
  EXPECT_THAT(lookup_.up("horsse"), ElementsAre("horse+Noun+guess+nf"));
  // A run of three letters is read as two.
  EXPECT_THAT(lookup_.up("cooool"), ElementsAre("cool+Adj+guess+nf"));
  // Nothing near enough.
  EXPECT_THAT(lookup_.up("zebra"), IsEmpty());
}

TEST_F(GuesserLookupTest, RefusesWordsThatAreNotAllLowerCase) {
  for (const char* word : {"House", "hOuse", "house2", "ho-use", "ho use", "hosue."}) {
    EXPECT_THAT(lookup_.up(word), IsEmpty()) << word;
  }
  EXPECT_THROW(lookup_.up("hou\xC3"), utf8::exception);
}

TEST(GuesserLookupLengthTest, SearchesWordsOfAtMost49Bytes) {
  std::string const ascii49 = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvw";
  std::string const ascii50 = ascii49 + "x";
  // 25 two-byte letters (äö...) and 24 of them followed by one ASCII letter.
  std::string umlauts50;
  for (int i = 0; i < 25; ++i) umlauts50 += i % 2 == 0 ? "\xC3\xA4" : "\xC3\xB6";
  std::string const umlauts49 = umlauts50.substr(0, 48) + "x";
  ASSERT_EQ(ascii49.size(), 49u);
  ASSERT_EQ(umlauts50.size(), 50u);
  GuesserLookup lookup(guesser({ascii49, ascii50, umlauts49, umlauts50}),
                       make_lexicon({ascii49 + ":a49[+A]", ascii50 + ":a50[+A]",
                                umlauts49 + ":u49[+A]", umlauts50 + ":u50[+A]"}),
                       nullptr);
  EXPECT_THAT(lookup.up(ascii49), ElementsAre("a49+A+guess+nf"));
  EXPECT_THAT(lookup.up(umlauts49), ElementsAre("u49+A+guess+nf"));
  EXPECT_THAT(lookup.up(ascii50), IsEmpty());
  EXPECT_THAT(lookup.up(umlauts50), IsEmpty());
}

// The best candidate, when it begins with the word, decides alone: its
// readings are the result even when the lexicon has none.
TEST(GuesserFilterTest, CandidateThatBeginsWithTheWordDecidesAlone) {
  // "hos" is accepted as it stands (no repair); "hoxs" needs an insertion.
  auto const accepted = guesser({"hos", "hoxs"});
  GuesserLookup without_hos(accepted, make_lexicon({"hoxs:hoxs[+Noun]"}), nullptr);
  EXPECT_THAT(without_hos.up("hos"), IsEmpty());
  GuesserLookup with_hos(accepted, make_lexicon({"hos:hos[+Noun]", "hoxs:hoxs[+Noun]"}), nullptr);
  EXPECT_THAT(with_hos.up("hos"), ElementsAre("hos+Noun+guess+nf"));
}

TEST(GuesserFilterTest, SortsByFixesThenScore) {
  auto entry = [](const char* analysis, double score, int fixes) {
    ResultEntry e;
    e.marker = "+guess";
    e.analysis = analysis;
    e.score = score;
    e.fixes = fixes;
    return e;
  };
  std::vector<ResultEntry> entries = {entry("b", 0.99, 2), entry("c", 0.8, 1),
                                      entry("d", 0.9, 1)};
  auto const lexicon_afst = make_lexicon({"b:b[+B]", "c:c[+C]", "d:d[+D]"});
  qor::afst::WordLookup lexicon(lexicon_afst, nullptr);
  EXPECT_THAT(qor::afst::filter(&lexicon, "x", entries), ElementsAre("d+D+guess+nf"));
  EXPECT_EQ(entries[0].analysis, "d");
  EXPECT_EQ(entries[2].analysis, "b");
  // Without a lexicon the best candidate stands for its readings.
  EXPECT_THAT(qor::afst::filter(nullptr, "x", entries), ElementsAre("d+guess"));
  EXPECT_THAT(qor::afst::filter(nullptr, "d", entries), ElementsAre("d", "d+guess"));
  // Candidates without readings are passed over.
  qor::afst::WordLookup only_b(make_lexicon({"b:b[+B]"}), nullptr);
  EXPECT_THAT(qor::afst::filter(&only_b, "x", entries), ElementsAre("b+B+guess+nf"));
}

TEST(AllLowercaseTest, AcceptsOnlyLowerCaseLetters) {
  struct Case {
    std::string text;
    bool lower;
  } const cases[] = {
      {"", true},
      {"house", true},
      {"\xC3\xA4\xC3\x9F", true},  // äß
      {"\xC3\x84rger", false},     // Ärger
      {"ho use", false},
      {"x1", false},
      {"a-b", false},
  };
  for (const Case& c : cases) EXPECT_EQ(qor::afst::all_lowecase(c.text), c.lower) << c.text;
  EXPECT_THROW(qor::afst::all_lowecase("a\xFF"), utf8::exception);
}

TEST_F(GuesserLookupTest, PrintResultsWritesOneLinePerReading) {
  ::testing::internal::CaptureStdout();
  lookup_.print_results("hosue");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "  -g- house+Noun+guess+nf\n  -g- house+Verb+guess+nf\n");
}

}  // namespace
