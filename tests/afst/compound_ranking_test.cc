#include "afst/compound_ranking.h"

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "afst/afst.h"
#include "afst/compound_lookup.h"
#include "afst/compound_reading.h"
#include "afst/compound_search.h"
#include "afst/compound_selection.h"
#include "support/decomposition_text.h"
#include "support/lexicon.h"
#include "support/threaded_runs.h"

namespace {

using qor::afst::Decomposition;
using qor::afst::InnerGenitives;
using qor::afst::kMaxCompoundDecompositions;
using zentak_test::describe;
using zentak_test::make_lexicon;

std::vector<std::string> describe(const std::vector<Decomposition>& found) {
  std::vector<std::string> out;
  for (auto const& parts : found) out.push_back(describe(parts));
  return out;
}

// What the lookups chose from before: every route of the full search, the
// genitive filter, the selection's sort, then the cap.
std::vector<std::string> exhaustive(const qor::afst::AFst& lexicon, const std::string& token,
                                    int max_components, InnerGenitives genitives) {
  qor::afst::ResultsMementoV2 memento;
  const char* const begin = token.data();
  qor::afst::utf8_iterator::match_section(memento, lexicon, begin, begin, begin + token.size(),
                                          max_components);
  if (genitives == InnerGenitives::kDropped) qor::afst::filter_genetives(memento.results);
  std::stable_sort(memento.results.begin(), memento.results.end(),
                   qor::afst::SortByNumberOfParts());
  if (memento.results.size() > kMaxCompoundDecompositions) {
    memento.results.resize(kMaxCompoundDecompositions);
  }
  return describe(memento.results);
}

std::vector<std::string> ranked(const qor::afst::AFst& lexicon, const std::string& token,
                                int max_components, InnerGenitives genitives) {
  return describe(qor::afst::preferred_decompositions(lexicon, token, max_components, genitives));
}

// Every token against both searches, with limits that stop the full search
// early and late, with and without the genitive filter.
void expect_same_as_exhaustive(const qor::afst::AFst& lexicon,
                               const std::vector<std::string>& tokens) {
  for (std::string const& token : tokens) {
    for (int limit : {-2, 0, 1, 2, 3, 5, 12}) {
      for (InnerGenitives genitives : {InnerGenitives::kKept, InnerGenitives::kDropped}) {
        ASSERT_EQ(ranked(lexicon, token, limit, genitives),
                  exhaustive(lexicon, token, limit, genitives))
            << "token \"" << token << "\", max_components " << limit << ", genitives "
            << (genitives == InnerGenitives::kKept ? "kept" : "dropped");
      }
    }
  }
}

std::shared_ptr<qor::afst::AFst> sample_lexicon() {
  std::shared_ptr<fst::StdVectorFst> const network(
      fst::StdVectorFst::Read(ZENTAK_GENERATED_LEXICON));
  if (!network) return nullptr;
  return std::make_shared<qor::afst::AFst>(network);
}

TEST(CompoundRankingTest, SameAsTheFullSearchOverTheSampleLexicon) {
  auto const lexicon = sample_lexicon();
  ASSERT_TRUE(lexicon);
  // Every sequence of up to four pieces, the sample's words and what lies
  // between them: linking characters, digits, a stray letter.
  std::vector<std::string> const pieces = {"haus", "maus", "new", "s", "-", "12", "x", "hau"};
  std::vector<std::string> tokens = {""};
  for (size_t first = 0, length = 0; length < 4; ++length) {
    size_t const last = tokens.size();
    for (size_t i = first; i < last; ++i) {
      for (std::string const& piece : pieces) tokens.push_back(tokens[i] + piece);
    }
    first = last;
  }
  tokens.push_back("haushaushaushaushaus");  // 4^5 routes: more than the cap
  tokens.push_back("haushaushausmaus");
  expect_same_as_exhaustive(*lexicon, tokens);
}

// A generated lexicon of short words over a few letters, with every kind of
// analysis the search treats apart, against random tokens over those letters.
TEST(CompoundRankingTest, SameAsTheFullSearchOverAGeneratedLexicon) {
  std::mt19937 random(72);
  char const* const kTags[] = {"[+Nn]",     "[+Nn]",      "[+Verb]",   "[+Num-Std]",
                               "[+Conj-Coord]", "[+Nn+gen]", "[+Nn+def]", "[+Prefix]",
                               "[+Affix]"};
  std::string const letters = "abs-";
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) {
    std::string word;
    for (size_t length = 1 + random() % 3; word.size() < length;) word += letters[random() % 4];
    if (word.find('-') != std::string::npos) continue;  // the lexicon reads "-" as a range
    lines.push_back(word + ":" + word + kTags[random() % 9]);
  }
  auto const lexicon = make_lexicon(lines);
  std::vector<std::string> tokens;
  for (int i = 0; i < 400; ++i) {
    std::string token;
    for (size_t length = 1 + random() % 9; token.size() < length;) token += letters[random() % 4];
    tokens.push_back(token);
  }
  expect_same_as_exhaustive(*lexicon, tokens);
}

TEST(CompoundRankingTest, LongRepetitionsAtAndBeyondTheLimit) {
  auto const lexicon = sample_lexicon();
  ASSERT_TRUE(lexicon);
  std::string twelve;
  for (int i = 0; i < 12; ++i) twelve += "haus";
  // 4^12 routes, none of which ends the token.
  EXPECT_THAT(ranked(*lexicon, twelve + "x", 12, InnerGenitives::kDropped), testing::IsEmpty());
  // Thirteen parts are as many as the limit allows; at fourteen the full
  // search stops at its limit before any route is whole.
  EXPECT_THAT(ranked(*lexicon, twelve + "haushaus", 12, InnerGenitives::kKept),
              testing::IsEmpty());
  std::vector<Decomposition> const found =
      qor::afst::preferred_decompositions(*lexicon, twelve + "haus", 12, InnerGenitives::kKept);
  ASSERT_EQ(found.size(), kMaxCompoundDecompositions);
  for (Decomposition const& parts : found) EXPECT_EQ(parts.size(), 13u);
}

// The lookups keep every reading of a token whose selection keeps fewer
// than the cap, and the first ones in the selection's order beyond it.
class CompoundLookupCapTest : public testing::Test {
 protected:
  // "haus" of four analyses, then a head of two whose stems neither the word
  // spells nor name a noun: the selection keeps every decomposition.
  std::shared_ptr<qor::afst::AFst> lexicon_ =
      make_lexicon({"haus:haus[+Verb]", "haus:haus[+Nn]", "haus:haus[+Adj]", "haus:haus[+Pp]",
                    "maus:mauxx[+Verb]", "maus:maux[+Verb]"});

  static std::string token(int houses) {
    std::string text;
    for (int i = 0; i < houses; ++i) text += "haus";
    return text + "maus";
  }

  // The readings as the lookups gave them before: the full search, the
  // selection over all its decompositions, a reading each.
  std::vector<std::string> exhaustive_readings(const std::string& word, bool genitives) const {
    qor::afst::CompoundLookupV3 v3(lexicon_, nullptr, nlohmann::json());
    std::vector<Decomposition> found = v3.get_candidates(word).results;
    if (genitives) qor::afst::filter_genetives(found);
    std::vector<std::string> readings;
    if (qor::afst::get_most_likely_components(word, found) < 0) return readings;
    for (Decomposition const& parts : found) {
      readings.push_back(qor::afst::construct_stem_v3(word, parts));
    }
    return readings;
  }
};

TEST_F(CompoundLookupCapTest, ReadingsUpToTheCapAreThoseOfTheFullSearch) {
  qor::afst::CompoundLookupV3 v3(lexicon_, nullptr, nlohmann::json());
  qor::afst::CompoundLookupV2 v2(lexicon_, nullptr);
  qor::afst::CompoundLookupNumbers numbers(lexicon_, nullptr, nlohmann::json());
  for (int houses = 1; houses <= 3; ++houses) {
    std::string const word = token(houses);
    std::vector<std::string> expected = exhaustive_readings(word, true);
    // 2 * 4^houses: 8 and 32 readings, then 128, cut to the cap.
    ASSERT_EQ(expected.size(), size_t{2} << (2 * houses)) << word;
    if (expected.size() > kMaxCompoundDecompositions) expected.resize(kMaxCompoundDecompositions);
    EXPECT_EQ(v3.up(word), expected) << word;
    EXPECT_EQ(v2.up(word), expected) << word;
    EXPECT_EQ(numbers.up(word), expected) << word;
  }
}

TEST_F(CompoundLookupCapTest, TenHousesGiveTheFirstReadingsInTheSearchOrder) {
  // 2 * 4^10 decompositions. The first 64 in the search's order vary the
  // last parts fastest: the eighth "haus" takes its first two analyses, the
  // next two all four, the head both ("mauxx" first: its "+" lies further
  // in).
  qor::afst::CompoundLookupV3 v3(lexicon_, nullptr, nlohmann::json());
  std::vector<Decomposition> const pairs = v3.get_candidates("haushaus").results;
  ASSERT_EQ(pairs.size(), 16u);
  std::vector<std::string> analyses;  // of "haus", in the search's order
  for (size_t i = 0; i < 4; ++i) analyses.push_back(pairs[i][1].text);
  std::string const word = token(10);
  std::vector<std::string> expected;
  for (size_t eighth = 0; eighth < 2; ++eighth) {
    for (size_t rest = 0; rest < 32; ++rest) {
      std::string const head = rest & 1 ? "maux" : "mauxx";
      std::string reading = "#$" + word.substr(0, 40) + head;
      for (int part = 0; part < 7; ++part) reading += "#" + analyses[0];
      reading += "#" + analyses[eighth];
      reading += "#" + analyses[(rest >> 3) & 3] + "#" + analyses[(rest >> 1) & 3];
      expected.push_back(reading + "#" + head + "+Verb");
    }
  }
  EXPECT_EQ(v3.up(word), expected);
}

// Each thread searches in storage of its own, kept between its searches.
TEST(CompoundRankingThreadsTest, OneLookupServesManyThreads) {
  auto const lexicon = sample_lexicon();
  ASSERT_TRUE(lexicon);
  qor::afst::CompoundLookupV3 lookup(lexicon, nullptr, nlohmann::json());
  std::vector<std::string> words;
  for (int houses = 1; houses <= 13; ++houses) {
    std::string word;
    for (int i = 0; i < houses; ++i) word += "haus";
    words.push_back(word + (houses % 2 == 0 ? "maus" : "-maus"));
  }
  auto const joined = [&](size_t i) {
    std::string all;
    for (std::string const& reading : lookup.up(words[i])) all += reading + "\n";
    return all;
  };
  std::vector<std::string> expected;
  for (size_t i = 0; i < words.size(); ++i) expected.push_back(joined(i));
  zentak_test::expect_same_answers_on_threads(expected, joined);
}

}  // namespace
