/*
 * Tests language_blocks, a table of code point ranges each with a language code and a name, and
 * the two functions that turn text into votes from it. character_range_detection tallies votes per
 * code for a whole text. add_word_block_votes adds one word's votes to existing tallies.
 */
#include "language/lid_blocks.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

#include "foundation/utf8.h"

namespace {

using qor::lid::language_blocks;

// The code that block votes give one code point, or "-" for none.
std::string code_of(uint32_t c) {
  // One code point is encoded as UTF-8. It counts as one word and, when it falls in a row, as one
  // hit.
  std::string const text = qor::string::from_uint(c);
  auto const result = qor::lid::character_range_detection(text.data(), text.size());
  EXPECT_EQ(result.word_count, 1);
  if (result.languages.empty()) return "-";
  EXPECT_EQ(result.hits, 1);
  EXPECT_EQ(result.languages.size(), 1u);
  return result.languages.begin()->first;
}

TEST(LidBlocksTest, TableRowsDoNotOverlap) {
  ASSERT_EQ(language_blocks.size(), 75u);
  // Sorting the copy by first code point lets each row be checked against its neighbour alone.
  auto rows = language_blocks;
  std::sort(rows.begin(), rows.end());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_LE(std::get<0>(rows[i]), std::get<1>(rows[i])) << std::get<3>(rows[i]);
    if (i > 0) {
      EXPECT_LT(std::get<1>(rows[i - 1]), std::get<0>(rows[i])) << std::get<3>(rows[i]);
    }
  }
}

TEST(LidBlocksTest, EveryRowVotesForItsCodeAtBothEnds) {
  for (auto const& [first, last, code, name] : language_blocks) {
    EXPECT_EQ(code_of(first), code) << name;
    EXPECT_EQ(code_of(last), code) << name;
  }
  // Just outside a row: no row, or the adjacent row.
  EXPECT_EQ(code_of(0x36F), "-");
  EXPECT_EQ(code_of(0x400), "-");           // Cyrillic
  EXPECT_EQ(code_of(0x1B7F + 1), "");       // Balinese ends, Sundanese (empty code) begins
  EXPECT_EQ(code_of(0x9FFF + 1), "-");
  EXPECT_EQ(code_of('a'), "-");
  EXPECT_EQ(code_of(0x10FFFF), "-");
}

TEST(LidBlocksTest, CharacterRangeDetectionCountsCodePoints) {
  // Two ideographs, a space, two Greek letters, a Latin letter.
  std::string const text = "\xE4\xB8\xAD\xE6\x96\x87 \xCE\xB1\xCE\xB2z";
  // word_count counts code points, the space included, while hits counts only the four that fall
  // in table rows. Each hit adds 5, so two hits per code give a score of 10.
  auto const result = qor::lid::character_range_detection(text.data(), text.size());
  EXPECT_EQ(result.word_count, 6);
  EXPECT_EQ(result.hits, 4);
  ASSERT_EQ(result.languages.size(), 2u);
  EXPECT_EQ(result.languages.at("ZH").score, 10);
  EXPECT_EQ(result.languages.at("ZH").count, 2);
  EXPECT_EQ(result.languages.at("EL").score, 10);
  EXPECT_EQ(result.languages.at("EL").count, 2);
  // Block votes alone leave this text undecided.
  EXPECT_EQ(result.language, "");
  EXPECT_FALSE(result.detected);
  EXPECT_EQ(result.probability, 0);

  // A truncated UTF-8 sequence throws rather than being skipped.
  EXPECT_THROW(qor::lid::character_range_detection("\xCE", 1), utf8::exception);
}

TEST(LidBlocksTest, WordVotesCountOncePerWordAndCode) {
  qor::lid::LanguageTallies tallies;
  tallies["ZH"] = {7, 0, 1};
  // Three ideographs and a katakana letter in one word.
  std::string const word = "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE3\x82\xA2";
  qor::lid::add_word_block_votes(word.data(), word.data() + word.size(), tallies);
  // Three ideographs add 3 x 5 = 15 to ZH but raise its count by only one, since a word counts
  // once per code.
  EXPECT_EQ(tallies.at("ZH").score, 7 + 15);
  EXPECT_EQ(tallies.at("ZH").count, 2);
  EXPECT_EQ(tallies.at("JA").score, 5);
  EXPECT_EQ(tallies.at("JA").count, 1);

  std::string const latin = "plain";
  qor::lid::add_word_block_votes(latin.data(), latin.data() + latin.size(), tallies);
  // Letters outside every row add no entries.
  EXPECT_EQ(tallies.size(), 2u);
}

}  // namespace
