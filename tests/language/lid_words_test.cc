#include "language/lid_words.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

namespace {

using ::testing::ElementsAreArray;

std::vector<std::string> scored_words(std::string const& text) {
  qor::lid::WordScanner scanner(text.data(), text.size());
  std::vector<std::string> words;
  std::string word;
  while (scanner.next(word)) words.push_back(word);
  return words;
}

TEST(LidWordsTest, WordsScoredFromText) {
  struct Case {
    char const* text;
    std::vector<std::string> words;
  };
  Case const cases[] = {
      {"", {}},
      {" ,;  42 ", {}},
      // A capital opening the text or a sentence is lowered; mid-sentence
      // it marks a name, which is skipped.
      {"The und", {"the", "und"}},
      {"the Und is", {"the", "is"}},
      {"Hello. World! Again? Yes", {"hello", "world", "again", "yes"}},
      {"one\nTwo", {"one"}},
      // A capital after the first byte discards the word; the sentence start
      // it would have ended survives it.
      {"the xWord is", {"the", "is"}},
      {"iPhone. McDonald Ok", {"ok"}},
      // Only ASCII capitals count.
      {"the \xC3\x9C" "ber", {"the", "\xC3\x9C" "ber"}},
      // Sentence ends not followed by white space stay in the word.
      {"e.g. the", {"e.g", "the"}},
      {"end?Next and", {"and"}},
      {"the dog.", {"the", "dog"}},
      {"a.", {"a"}},
      // Apostrophes and other punctuation end words; digits, symbols and
      // combining marks do not, but never start one.
      {"don't", {"don", "t"}},
      {"a+b 3cats x2 e\xCC\x81t\xC3\xA9", {"a+b", "cats", "x2", "e\xCC\x81t\xC3\xA9"}},
      {"(quoted)\t\"word\"", {"quoted", "word"}},
      // The open word at the end is scored.
      {"und", {"und"}},
      // Other scripts: ideographs, then Cyrillic after them.
      {"\xE4\xB8\xAD\xE6\x96\x87 \xD0\xB4\xD0\xB0",
       {"\xE4\xB8\xAD\xE6\x96\x87", "\xD0\xB4\xD0\xB0"}},
  };
  for (Case const& c : cases) {
    EXPECT_THAT(scored_words(c.text), ElementsAreArray(c.words)) << "text: " << c.text;
  }
}

TEST(LidWordsTest, MalformedTextRaisesWhenReached) {
  std::string word;
  std::string const stray = "fine \xFF";
  qor::lid::WordScanner scanner(stray.data(), stray.size());
  ASSERT_TRUE(scanner.next(word));
  EXPECT_EQ(word, "fine");
  EXPECT_THROW(scanner.next(word), utf8::exception);

  std::string const cut_short = "ab.\xC3";  // the look past "." meets a truncated sequence
  qor::lid::WordScanner truncated(cut_short.data(), cut_short.size());
  EXPECT_THROW(truncated.next(word), utf8::exception);
}

TEST(LidWordsTest, SentenceEndIsExactlyThreeCharacters) {
  int ends = 0;
  for (uint32_t c = 0; c < 0x3000; ++c) ends += qor::lid::sentence_end(c) ? 1 : 0;
  EXPECT_EQ(ends, 3);
  EXPECT_TRUE(qor::lid::sentence_end('!'));
  EXPECT_TRUE(qor::lid::sentence_end('.'));
  EXPECT_TRUE(qor::lid::sentence_end('?'));
}

}  // namespace
