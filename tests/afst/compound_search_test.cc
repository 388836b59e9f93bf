#include "afst/compound_search.h"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

#include "afst/afst.h"
#include "afst/compound_reading.h"
#include "afst/word_lookup.h"
#include "support/decomposition_text.h"
#include "support/lexicon.h"

namespace {

using qor::afst::Decomposition;
using qor::afst::ResultsMementoV2;
using testing::ElementsAre;
using zentak_test::describe;
using zentak_test::make_lexicon;

struct Search {
  std::vector<std::string> found;
  bool completed;
  bool path_empty;
};

Search search(const qor::afst::AFst& lexicon, const std::string& token, int max_components = 12,
              bool numbers = false) {
  ResultsMementoV2 memento;
  const char* const begin = token.data();
  const char* const end = begin + token.size();
  bool const completed =
      numbers ? qor::afst::utf8_iterator::match_section_skip_numbers(memento, lexicon, begin,
                                                                      begin, end, max_components)
              : qor::afst::utf8_iterator::match_section(memento, lexicon, begin, begin, end,
                                                        max_components);
  Search result{{}, completed, memento.path.empty()};
  for (auto const& parts : memento.results) result.found.push_back(describe(parts));
  return result;
}

TEST(CompoundSearchTest, SplitsIntoLexiconWords) {
  auto const lexicon = make_lexicon({"haus:haus[+Nn]", "tür:tür[+Nn]"});
  Search const s = search(*lexicon, "haustür");
  EXPECT_TRUE(s.completed);
  EXPECT_TRUE(s.path_empty);
  EXPECT_THAT(s.found, ElementsAre("haus+Nn@0-4 tür+Nn@4-8"));
  // A single word is a one-part decomposition (the selection discards it).
  EXPECT_THAT(search(*lexicon, "haus").found, ElementsAre("haus+Nn@0-4"));
  EXPECT_THAT(search(*lexicon, "hausx").found, ElementsAre());
  EXPECT_THAT(search(*lexicon, "").found, ElementsAre());
}

TEST(CompoundSearchTest, SkipsALinkingCharacter) {
  auto const lexicon = make_lexicon({"arbeit:arbeit[+Nn]", "zimmer:zimmer[+Nn]",
                                     "haus:haus[+Nn]", "tür:tür[+Nn]"});
  Search const s = search(*lexicon, "arbeitszimmer");
  ASSERT_THAT(s.found, ElementsAre("arbeit+Nn@0-6 zimmer+Nn@7-13"));
  ResultsMementoV2 memento;
  std::string const token = "arbeitszimmer";
  qor::afst::utf8_iterator::match_section(memento, *lexicon, token.data(), token.data(),
                                          token.data() + token.size(), 12);
  EXPECT_EQ(memento.results[0][1].score, 100);  // parts always carry the full score
  EXPECT_EQ(qor::afst::construct_stem_v3("Arbeitszimmer", memento.results[0]),
            "#$Arbeitszimmer#arbeit+Nn#zimmer+Nn");
  EXPECT_THAT(search(*lexicon, "haus-tür").found, ElementsAre("haus+Nn@0-4 tür+Nn@5-9"));
  // Only between components: not before the first one, not at the end.
  EXPECT_THAT(search(*lexicon, "shaus").found, ElementsAre());
  EXPECT_THAT(search(*lexicon, "hauss").found, ElementsAre());
}

TEST(CompoundSearchTest, LinkedCandidatesAfterAFullScoreOneAreNotFollowed) {
  // At "see": see (full score) and, behind the s, ee (half) end together;
  // see sorts first (its analysis is longer), so ee is skipped.
  auto const skipped = make_lexicon({"haus:haus[+Nn]", "see:see[+Nn]", "ee:ee[+Nn]"});
  EXPECT_THAT(search(*skipped, "haussee").found, ElementsAre("haus+Nn@0-4 see+Nn@4-7"));
  // At "stuhl": tuhl behind the s (half) is longer than s, so it is followed
  // first, and s after it too.
  auto const followed = make_lexicon({"haus:haus[+Nn]", "tuhl:tuhl[+Nn]", "s:s[+Nn]"});
  EXPECT_THAT(search(*followed, "hausstuhl").found,
              ElementsAre("haus+Nn@0-4 tuhl+Nn@5-9", "haus+Nn@0-4 s+Nn@4-5 tuhl+Nn@5-9"));
}

TEST(CompoundSearchTest, ComponentLimitEndsTheWholeSearch) {
  auto const lexicon = make_lexicon({"a:a[+Nn]", "b:b[+Nn]", "c:c[+Nn]", "bc:bc[+Nn]"});
  // abc: a + bc is found first; a + b + c needs a third component.
  Search const limited = search(*lexicon, "abc", 1);
  EXPECT_FALSE(limited.completed);
  EXPECT_TRUE(limited.path_empty);
  EXPECT_THAT(limited.found, ElementsAre("a+Nn@0-1 bc+Nn@1-3"));
  Search const free = search(*lexicon, "abc", 2);
  EXPECT_TRUE(free.completed);
  EXPECT_THAT(free.found, ElementsAre("a+Nn@0-1 bc+Nn@1-3", "a+Nn@0-1 b+Nn@1-2 c+Nn@2-3"));
  // A limit of 0 or less still runs the first level.
  EXPECT_THAT(search(*lexicon, "a", 0).found, ElementsAre("a+Nn@0-1"));
  EXPECT_FALSE(search(*lexicon, "ab", -3).completed);
}

TEST(CompoundSearchTest, GenitivesArePassedOverOnlyAtTheStart) {
  auto const lexicon = make_lexicon({"landes:land[+Nn+gen]", "amt:amt[+Nn]", "ort:ort[+Nn]"});
  EXPECT_THAT(search(*lexicon, "landesamt").found, ElementsAre());
  EXPECT_THAT(search(*lexicon, "ortlandesamt").found,
              ElementsAre("ort+Nn@0-3 land+Nn+gen@3-9 amt+Nn@9-12"));
}

TEST(CompoundSearchTest, PrefixesAndAffixes) {
  auto const lexicon = make_lexicon(
      {"un:un[+Prefix]", "glück:glück[+Nn]", "ung:ung[+Affix]", "hoff:hoff[+Verb]"});
  // A prefix on the first two levels covers its characters, adds no analysis.
  EXPECT_THAT(search(*lexicon, "unglück").found, ElementsAre("@0-2 glück+Nn@2-8"));
  EXPECT_THAT(search(*lexicon, "glückunglück").found,
              ElementsAre("glück+Nn@0-6 @6-8 glück+Nn@8-14"));
  // From the third level on it is no component.
  EXPECT_THAT(search(*lexicon, "glückglückunglück").found, ElementsAre());
  // An affix adds no analysis on any level.
  EXPECT_THAT(search(*lexicon, "hoffung").found, ElementsAre("hoff+Verb@0-4 @4-7"));
}

TEST(CompoundSearchTest, NumbersCloseOnlyNumberCompounds) {
  auto const lexicon = make_lexicon({"drei:drei[+Num-Std]", "und:und[+Conj-Coord]",
                                     "zwanzig:zwanzig[+Num-Std]", "haus:haus[+Nn]"});
  EXPECT_THAT(search(*lexicon, "dreiundzwanzig").found,
              ElementsAre("drei+Num-Std@0-4 und+Conj-Coord@4-7 zwanzig+Num-Std@7-14"));
  EXPECT_THAT(search(*lexicon, "hausdrei").found, ElementsAre());
  EXPECT_THAT(search(*lexicon, "dreihaus").found, ElementsAre("drei+Num-Std@0-4 haus+Nn@4-8"));
}

TEST(CompoundSearchTest, NumberRunsInTags) {
  auto const lexicon = make_lexicon({"abc:abc[+Nn]", "xyz:xyz[+Nn]"});
  struct Case {
    std::string token;
    std::vector<std::string> found;
  };
  for (Case const& c : std::vector<Case>{
           {"abc123", {"abc+Nn@0-3 123+Num@3-6"}},
           {"abc__", {"abc+Nn@0-3"}},
           {"abc12xyz", {"abc+Nn@0-3 12+Num@3-5 xyz+Nn@5-8"}},
           {"abc_1xyz", {"abc+Nn@0-3 xyz+Nn@5-8"}},
           {"abc\xD9\xA3xyz", {"abc+Nn@0-3 \xD9\xA3+Num@3-5 xyz+Nn@5-8"}},  // ARABIC-INDIC 3
       }) {
    EXPECT_EQ(search(*lexicon, c.token, 6, true).found, c.found) << c.token;
  }
  // The plain search does not step over digits.
  EXPECT_THAT(search(*lexicon, "abc123").found, ElementsAre());
}

TEST(CompoundSearchTest, EqualCandidatesComeOutInTheOrderTheLexiconWalkFindsThem) {
  // Twenty analyses of one word, all of one length: the sort cannot tell
  // them apart, so the walk's order must decide, whatever their number.
  std::vector<std::string> lines = {"tür:tür[+Nn]"};
  for (int i = 10; i < 30; ++i) lines.push_back("haus:haus[+N" + std::to_string(i) + "]");
  auto const lexicon = make_lexicon(lines);
  std::string const word = "haus";
  qor::afst::WordLookup lookup(lexicon, nullptr);
  std::vector<std::string> expected;
  for (auto const& [length, reading] :
       lookup.up(word.data(), word.data() + word.size(), qor::afst::WordLookup::end_on_space{})) {
    expected.push_back(reading + "@0-4 tür+Nn@4-8");
  }
  ASSERT_EQ(expected.size(), 20u);
  for (int run = 0; run < 3; ++run) EXPECT_EQ(search(*lexicon, "haustür").found, expected);
}

TEST(CompoundSearchTest, MalformedUtf8IsReported) {
  auto const lexicon = make_lexicon({"abc:abc[+Nn]"});
  EXPECT_THROW(search(*lexicon, "abc\xC3", 6, true), utf8::exception);
  EXPECT_THROW(search(*lexicon, "abc\xFF"), utf8::exception);
}

TEST(CompoundSearchTest, SkipCharacters) {
  EXPECT_TRUE(qor::afst::skip_characters('7'));
  EXPECT_TRUE(qor::afst::skip_characters('_'));
  EXPECT_TRUE(qor::afst::skip_characters(0x0663));  // ARABIC-INDIC DIGIT THREE
  EXPECT_FALSE(qor::afst::skip_characters('a'));
  EXPECT_FALSE(qor::afst::skip_characters(0x00BD));  // VULGAR FRACTION ONE HALF (No)
}

}  // namespace
