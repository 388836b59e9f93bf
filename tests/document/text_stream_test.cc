/*
 * Tests get_annotation_buffer, which turns a document into one text stream of a chosen type:
 * literals, stems, normalised forms, compound components or heads, or concept canonicals. Each
 * piece is followed by a space; canonical pieces are followed by " ,". begin_map maps a source
 * begin to a stream offset, and end_map maps a stream end back to a source end. Invalid code
 * points become U+FFFD with a logged warning, while malformed UTF-8 raises the decoder's
 * exception.
 */
#include "document/text_stream.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

#include "foundation/logging.h"
#include "support/log_capture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using qor::Token;
using qor::text_stream_type;

// One sentence that the tests fill with tokens and concepts in list order.
class TextStreamTest : public ::testing::Test {
 protected:
  TextStreamTest() : sentence_(new qor::Sentence(0, 0)) { document_.push_back(sentence_); }

  Token* token(std::string literal, std::uint32_t begin, std::uint32_t end) {
    auto* t = new Token(std::move(literal), begin, end);
    sentence_->annotations.push_back(t);
    return t;
  }

  // A token whose first reading has `stem` and, when given, these components.
  Token* analysed(std::string literal, std::uint32_t begin, std::uint32_t end, std::string stem,
                  std::initializer_list<char const*> components = {}) {
    Token* t = token(std::move(literal), begin, end);
    // The first reading carries `stem`, and components are added to that reading only.
    t->morph_data.emplace_back("Nn-Std", stem, 0.0);
    for (char const* c : components) {
      t->morph_data.front().components.emplace_back("Nn-Std", c, 0.0);
    }
    return t;
  }

  qor::Concept* concept_with_canonical(std::string const& canonical, std::uint32_t begin,
                                       std::uint32_t end) {
    auto* c = new qor::Concept("City", begin, end);
    c->add("canonical", canonical, qor::kOwnList);
    sentence_->annotations.push_back(c);
    return c;
  }

  qor::annotation_stream_info stream(text_stream_type type) const {
    return qor::get_annotation_buffer(document_, type);
  }

  static std::vector<std::pair<std::int32_t, std::uint64_t>> begins(
      qor::annotation_stream_info const& info) {
    // Copies begin_map into a vector so the checks can see order and repeated keys.
    return {info.begin_map.begin(), info.begin_map.end()};
  }

  qor::AnnotationCollection document_;
  qor::Sentence* sentence_;
};

// no_stream is listed so that it is covered by the empty-document test.
constexpr text_stream_type kAllTypes[] = {qor::literal, qor::stem, qor::normalized_literal,
                                          qor::normalized_stem, qor::component, qor::head,
                                          qor::canonical, qor::no_stream};

TEST_F(TextStreamTest, LiteralStreamMapsPiecesBothWays) {
  analysed("New", 0, 3, "new");
  analysed("York", 4, 8, "york");
  auto const info = stream(qor::literal);
  EXPECT_EQ(info.text, "New York ");
  EXPECT_EQ(info.stream_type, 0);
  // Begin entries are (source begin, stream offset); end entries are (stream end, source end).
  // Here both offsets coincide.
  EXPECT_THAT(begins(info), ElementsAre(Pair(0, 0u), Pair(4, 4u)));
  EXPECT_THAT(info.end_map, ElementsAre(Pair(3u, 3u), Pair(8u, 8u)));
}

TEST_F(TextStreamTest, CanonicalStreamTakesConceptValues) {
  concept_with_canonical("New York City", 0, 8);
  analysed("New", 0, 3, "new");
  analysed("York", 4, 8, "york");
  concept_with_canonical("b", 9, 10);
  sentence_->annotations.push_back(new qor::Concept("Plain", 0, 3));  // no canonical, no piece
  auto const info = stream(qor::canonical);
  // Only concepts with a canonical contribute. "New York City ," is 15 bytes, so b starts at
  // stream 15.
  EXPECT_EQ(info.text, "New York City ,b ,");
  EXPECT_THAT(begins(info), ElementsAre(Pair(0, 0u), Pair(9, 15u)));
  // The first canonical ends at stream 13 and maps back to the concept's source end 8.
  EXPECT_THAT(info.end_map, ElementsAre(Pair(13u, 8u), Pair(16u, 10u)));
}

TEST_F(TextStreamTest, EmptyDocumentAndUnknownTypeGiveEmptyStreams) {
  for (text_stream_type type : kAllTypes) {
    auto const info = stream(type);
    EXPECT_EQ(info.text, "") << type;
    EXPECT_THAT(info.begin_map, IsEmpty());
    EXPECT_THAT(info.end_map, IsEmpty());
  }
  analysed("word", 0, 4, "word");
  // no_stream stays empty even when tokens exist.
  EXPECT_EQ(stream(qor::no_stream).text, "");
}

TEST_F(TextStreamTest, NormalisedStreamsLowerCaseStripAccentsAndDropLoneDashes) {
  analysed("Café", 0, 5, "Café");
  token("-", 5, 6);
  token("_", 6, 7);
  analysed("--", 7, 9, "--");
  auto const literal = stream(qor::normalized_literal);
  // Lower-casing and accent stripping turn Café into cafe. The single - and _ tokens leave neither
  // text nor map entries, while -- is kept.
  EXPECT_EQ(literal.text, "cafe -- ");
  EXPECT_THAT(begins(literal), ElementsAre(Pair(0, 0u), Pair(7, 5u)));
  // cafe ends at stream 4 but at source 5, because the accented letter was two bytes.
  EXPECT_THAT(literal.end_map, ElementsAre(Pair(4u, 5u), Pair(7u, 9u)));
  EXPECT_EQ(stream(qor::normalized_stem).text, "cafe -- ");
  EXPECT_EQ(stream(qor::literal).text, "Café - _ -- ");
}

TEST_F(TextStreamTest, UnanalysedTokenSeparatesButIsNeverMapped) {
  analysed("big", 0, 3, "big");
  token("Ünknown", 4, 12);
  analysed("cats", 13, 17, "cat");
  struct Case {
    text_stream_type type;
    std::string text;
  } const cases[] = {
      {qor::stem, "big Ünknown cat "},      {qor::normalized_stem, "big unknown cat "},
      {qor::component, "big ünknown cat "}, {qor::head, "big ünknown cat "},
  };
  for (auto const& c : cases) {
    auto const info = stream(c.type);
    EXPECT_EQ(info.text, c.text) << c.type;
    // A token with no readings contributes its literal (lower-cased in all three streams other
    // than stem, and accent-stripped only in normalized_stem) but gets no map entries. For "big
    // Ünknown cat ", cat starts at 17 - 4 = 13.
    EXPECT_THAT(begins(info), ElementsAre(Pair(0, 0u), Pair(13, c.text.size() - 4))) << c.type;
    EXPECT_THAT(info.end_map, ElementsAre(Pair(3u, 3u), Pair(c.text.size() - 1, 17u))) << c.type;
  }
  // The literal stream maps every token, the unanalysed one included.
  EXPECT_THAT(begins(stream(qor::literal)), ElementsAre(Pair(0, 0u), Pair(4, 4u), Pair(13, 13u)));
}

TEST_F(TextStreamTest, StemStreamUsesTheFirstReadingOnly) {
  Token* t = analysed("saw", 0, 3, "see");
  t->morph_data.emplace_back("Nn-Std", "saw", 0.0);
  // The second reading's stem is ignored.
  EXPECT_EQ(stream(qor::stem).text, "see ");
}

TEST_F(TextStreamTest, TagTokenContributesItsComponents) {
  Token* t = analysed("NewYork", 0, 7, "newyork", {"new", "york"});
  t->flags |= Token::kTagFlag;
  Token* empty_tag = analysed("Tag", 8, 11, "tag");
  empty_tag->flags |= Token::kTagFlag;
  analysed("rocks", 12, 17, "rock");
  auto const info = stream(qor::stem);
  EXPECT_EQ(info.text, "new york rock ");
  // The component-less tag token leaves one entry naming where "rock" starts.
  EXPECT_THAT(begins(info),
              ElementsAre(Pair(0, 0u), Pair(0, 0u), Pair(0, 4u), Pair(8, 9u), Pair(12, 9u)));
  // Both component ends map back to the tag token's source end 7.
  EXPECT_THAT(info.end_map, ElementsAre(Pair(3u, 7u), Pair(8u, 7u), Pair(13u, 17u)));
}

TEST_F(TextStreamTest, ComponentAndHeadStreamsOfACompound) {
  analysed("Haustür", 0, 8, "Haustür", {"Haus", "Tür"});
  analysed("Auf", 9, 12, "auf");
  auto const components = stream(qor::component);
  // Components are lower-cased and each keyed by the compound's source begin 0.
  EXPECT_EQ(components.text, "haus tür auf ");
  EXPECT_THAT(begins(components), ElementsAre(Pair(0, 0u), Pair(0, 5u), Pair(9, 10u)));
  EXPECT_THAT(components.end_map, ElementsAre(Pair(4u, 8u), Pair(9u, 8u), Pair(13u, 12u)));
  auto const heads = stream(qor::head);
  // The head stream keeps only the last component of the compound.
  EXPECT_EQ(heads.text, "tür auf ");
  EXPECT_THAT(begins(heads), ElementsAre(Pair(0, 0u), Pair(9, 5u)));
}

TEST_F(TextStreamTest, InvalidCodePointIsReplacedAndTheRestKept) {
  // A UTF-8 encoded surrogate, then more text; a second token after it.
  token("a\xED\xA0\x80" "bc", 0, 6);
  token("d", 7, 8);
  std::string const kWarning = "Warning utf8::invalid_code_point";
  zentak_test::LogCapture log;
  auto const info = stream(qor::literal);
  EXPECT_EQ(log.texts(qor::wlog::kWarning), std::vector<std::string>{kWarning});
  // The replacement has the same byte length as the bytes it replaces, so stream positions still
  // equal source positions.
  EXPECT_EQ(info.text, "a\xEF\xBF\xBD" "bc d ");
  EXPECT_THAT(begins(info), ElementsAre(Pair(0, 0u), Pair(7, 7u)));
  EXPECT_THAT(info.end_map, ElementsAre(Pair(6u, 6u), Pair(8u, 8u)));

  // Four bytes above U+10FFFF become the three of U+FFFD: the positions of
  // the pieces after it follow the shorter text.
  token("\xF4\x90\x80\x80", 9, 13);
  token("E", 14, 15);
  auto const normalized = stream(qor::normalized_literal);
  // Building the normalised stream warns again for the first token and once for the new one,
  // giving three warnings in all.
  EXPECT_EQ(log.texts(qor::wlog::kWarning), std::vector<std::string>(3, kWarning));
  EXPECT_EQ(normalized.text, "a\xEF\xBF\xBD" "bc d \xEF\xBF\xBD e ");
  EXPECT_THAT(begins(normalized),
              ElementsAre(Pair(0, 0u), Pair(7, 7u), Pair(9, 9u), Pair(14, 13u)));
  EXPECT_THAT(normalized.end_map,
              ElementsAre(Pair(6u, 6u), Pair(8u, 8u), Pair(12u, 13u), Pair(14u, 15u)));
}

TEST_F(TextStreamTest, MalformedUtf8RaisesTheDecoderError) {
  token("ok", 0, 2);
  Token* bad = token("\xC3", 3, 4);
  // A lead byte cut short throws not_enough_room, in the literal and the normalised stream alike.
  EXPECT_THROW(stream(qor::literal), utf8::not_enough_room);
  EXPECT_THROW(stream(qor::normalized_literal), utf8::not_enough_room);
  bad->literal = "x\x80";
  // A stray continuation byte throws invalid_utf8; the stem stream decodes the literal of this
  // unanalysed token too.
  EXPECT_THROW(stream(qor::stem), utf8::invalid_utf8);
}

}  // namespace
