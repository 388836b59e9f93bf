/*
 * Checks how the tinycase language joins or cuts tokens around an apostrophe, as the blackboard's
 * apostrophes expression says, while spans stay byte offsets into the original text. Most cases
 * analyse the whole text. Others only split it, then run add_dictionary_lookup_information alone,
 * so that the change to properties can be seen apart from tokenizing. The spans helper puts a
 * whole tokenisation into one comparable list. get_utf8_mapping_tbl is also checked directly, both
 * for its offset map and for refusing ranges that lie past the text.
 */
#include "language/apostrophes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/blackboard.h"
#include "foundation/exception.h"
#include "foundation/regex.h"
#include "language/dictionary_lookup.h"
#include "support/tiny_document.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Not;

// Every token as "literal[begin,end)".
std::vector<std::string> spans(zentak_test::TinyDocument const& document) {
  std::vector<std::string> result;
  for (qor::Token const* token : document.tokens()) {
    result.push_back(token->literal + "[" + std::to_string(token->begin_offset) + "," +
                     std::to_string(token->end_offset) + ")");
  }
  return result;
}

TEST(ApostrophesTest, JoinsOrCutsWhatTheExpressionSays) {
  struct {
    char const* text;
    std::vector<std::string> tokens;
  } const cases[] = {
      {"l'homme", {"l'[0,2)", "homme[2,7)"}},
      // The literal reads U+2019 as "'"; the cut takes its three bytes.
      {"l\u2019homme", {"l'[0,4)", "homme[4,9)"}},
      {"don't", {"do[0,2)", "n't[2,5)"}},
      {"it's", {"it's[0,4)"}},
      // Parted by a space, or not matched: as the tokenizer left them.
      {"l' homme", {"l[0,1)", "'[1,2)", "homme[3,8)"}},
      {"x'Y", {"x[0,1)", "'[1,2)", "Y[2,3)"}},
      // A word joined across a line break: the cut counts its characters in
      // the text without the hyphen and the line break.
      {"wou-\r\nldn't", {"would[0,8)", "n't[8,11)"}},
  };
  // Each case builds a fresh document, so no tokens or expression carry over from one text to the
  // next.
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    zentak_test::TinyDocument document("tinycase");
    document.analyse(c.text);
    EXPECT_THAT(spans(document), ElementsAreArray(c.tokens));
    for (qor::Token const* token : document.tokens()) {
      // Any token whose literal holds an ASCII apostrophe must have bit 0x40 set. This includes a
      // literal normalised from U+2019.
      if (token->literal.find('\'') != std::string::npos) {
        EXPECT_EQ(token->flags & 0x40, 0x40u) << token->literal;
      }
    }
  }
}

// A bare split still gives the lone "'" its "apostrophe" property. The lookup step is what takes
// it away when the expression finds no match.
TEST(ApostrophesTest, UnmatchedApostropheLosesItsProperty) {
  zentak_test::TinyDocument document("tinycase");
  document.split("x'Y");
  ASSERT_THAT(document.token("'")->properties, Contains("apostrophe"));
  qor::add_dictionary_lookup_information(document.blackboard());
  EXPECT_THAT(document.token("'")->properties, Not(Contains("apostrophe")));
}

// The expression keeps "it's" whole. The joined token keeps the properties of its first part,
// "it", and drops those of "s".
TEST(ApostrophesTest, OneTokenTakesThePreviousTokensProperties) {
  zentak_test::TinyDocument document("tinycase");
  document.split("it's");
  document.token("it")->properties.insert("marked");
  document.token("s")->properties.insert("dropped");
  qor::add_dictionary_lookup_information(document.blackboard());
  ASSERT_THAT(document.literals(), ElementsAre("it's"));
  EXPECT_THAT(document.token("it's")->properties, Contains("marked"));
  EXPECT_THAT(document.token("it's")->properties, Not(Contains("dropped")));
}

// The first capture group holds the apostrophe itself, so the cut falls after "'t".
TEST(ApostrophesTest, ApostropheOpeningASentenceIsCutWithTheNextWord) {
  zentak_test::TinyDocument document("tinycase");
  document.blackboard().apostrophes = qor::Regex("('[a-z])[a-z]+", false);
  document.analyse("'tis");
  EXPECT_THAT(spans(document), ElementsAre("'t[0,2)", "is[2,4)"));
}

// The text holds "e" followed by a two-byte combining mark, six bytes in all, while the literal is
// read composed. The cut at byte 6 therefore takes the mark along with the letter.
TEST(ApostrophesTest, CutAfterAComposedLetterTakesItsCombiningMark) {
  zentak_test::TinyDocument document("tinycase");
  // A cut right after the letter that the literal holds composed.
  document.blackboard().apostrophes = qor::Regex("([a-z]+\xC3\xA9)'[a-z]+", false);
  document.analyse("cafe\xCC\x81's");
  EXPECT_THAT(spans(document), ElementsAre("caf\xC3\xA9[0,6)", "'s[6,8)"));
}

// The map gives one text offset per byte of the normalised literal. It jumps from 1 to 4 because
// U+2019 fills three bytes of the text.
TEST(ApostrophesTest, OffsetMapFollowsNormalisedCharacters) {
  zentak_test::TinyDocument document("tinycase");
  document.split("l\u2019homme");
  std::vector<qor::Token*> const tokens = document.tokens();
  ASSERT_EQ(tokens.size(), 3u);
  std::vector<std::int32_t> const map = qor::get_utf8_mapping_tbl(
      document.blackboard(), "l'homme", tokens[0], tokens[1], tokens[2]);
  EXPECT_THAT(map, ElementsAre(0, 1, 4, 5, 6, 7, 8, 9, 0));
  // Ranges outside the document text are refused.
  document.blackboard().text_length = 5;
  EXPECT_THROW(qor::get_utf8_mapping_tbl(document.blackboard(), "l'homme", tokens[0], tokens[1],
                                         tokens[2]),
               qor::Exception);
}

}  // namespace
