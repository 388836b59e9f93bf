/*
 * Checks how tokenizing fills each token's literal, byte offsets into the source text, properties,
 * readings and flag bits, and how it sets sentence flags. The cases cover typographic apostrophes,
 * composition of decomposed text, case properties, token-map readings, merging of web addresses
 * under the "loc" document, and splitting by the blackboard's measures regex. Most cases go
 * through TinyDocument::split. Whitespace-only input and is_space_section are called directly.
 */
#include "language/tokenizer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "document/blackboard.h"
#include "foundation/regex.h"
#include "support/tiny_document.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Lists the pos of each reading of a token, in reading order.
std::vector<std::string> pos_of(qor::Token const* token) {
  std::vector<std::string> result;
  for (auto const& reading : token->morph_data) result.push_back(reading.pos);
  return result;
}

TEST(TokenizerTest, ApostropheKeepsItsBytesButReadsPlain) {
  zentak_test::TinyDocument document;
  // U+2019 takes three bytes in UTF-8, so the apostrophe token spans bytes 3 to 6 while its
  // literal is a plain "'".
  document.split("don\u2019t");
  auto const tokens = document.tokens();
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_THAT(document.literals(), ElementsAre("don", "'", "t"));
  EXPECT_EQ(tokens[1]->begin_offset, 3u);
  EXPECT_EQ(tokens[1]->end_offset, 6u);
  EXPECT_EQ(tokens[1]->flags & 0x40, 0x40u);
  // A sentence that holds such an apostrophe gets bit 0x1.
  EXPECT_EQ(document.blackboard().sentences.at(0).second.sentence->flags & 0x1, 0x1u);
}

TEST(TokenizerTest, DecomposedTextIsComposed) {
  zentak_test::TinyDocument document;
  // "Cafe" plus a two-byte combining mark: the literal is the composed two-byte letter, but the
  // offsets still cover all 6 source bytes.
  document.split("Cafe\xCC\x81");
  auto const tokens = document.tokens();
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0]->literal, "Caf\xC3\xA9");
  EXPECT_EQ(tokens[0]->begin_offset, 0u);
  EXPECT_EQ(tokens[0]->end_offset, 6u);
}

TEST(TokenizerTest, CaseAndAlphanumericProperties) {
  zentak_test::TinyDocument document;
  document.split("ABC A \xC3\x89 x86 low");
  auto const tokens = document.tokens();
  ASSERT_EQ(tokens.size(), 5u);
  // A single capital "A" counts as init-cap, not all-cap; "x86" is alphanum. All four carry "nf",
  // while the lower-case "low" does not.
  char const* const expected[] = {"all-cap", "init-cap", "all-cap", "alphanum"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_THAT(tokens[i]->properties, Contains(expected[i])) << tokens[i]->literal;
    EXPECT_THAT(tokens[i]->properties, Contains("nf")) << tokens[i]->literal;
  }
  EXPECT_THAT(tokens[4]->properties, Not(Contains("nf")));
}

TEST(TokenizerTest, StatusesWithoutMapEntriesBecomeProperties) {
  zentak_test::TinyDocument document;
  document.split("\xC2\xA7");
  // A status with no token-map entry shows up as the property "prop_1234".
  EXPECT_THAT(document.tokens().at(0)->properties, Contains("prop_1234"));
}

TEST(TokenizerTest, TokenMapReadingsAndFlags) {
  zentak_test::TinyDocument document;
  document.split("Hi, \"you\" #tag.");
  auto const tokens = document.tokens();
  // Tokens are Hi , " you " #tag . — "#tag" stays one token.
  ASSERT_EQ(tokens.size(), 7u);
  EXPECT_THAT(pos_of(tokens[1]), ElementsAre("Punct-Comma"));
  // Within mask 0xC, the comma has only bit 0x4, while the quote has both 0x4 and 0x8.
  EXPECT_EQ(tokens[1]->flags & 0xC, 0x4u);
  EXPECT_THAT(pos_of(tokens[2]), ElementsAre("Punct-Quote"));
  EXPECT_EQ(tokens[2]->flags & 0xC, 0xCu);
  EXPECT_EQ(tokens[5]->literal, "#tag");
  EXPECT_THAT(tokens[5]->properties, Contains("tag"));
  EXPECT_EQ(tokens[5]->flags & 0x2, 0x2u);
  EXPECT_THAT(pos_of(tokens[6]), ElementsAre("Punct-Sent"));

  // A recorded punctuation end turns a sentence end into plain punctuation.
  zentak_test::TinyDocument recorded;
  // Byte 3 is where "Hi." ends, so the period there is read as plain "Punct" instead of
  // "Punct-Sent".
  recorded.blackboard().punctuation_ends.insert(3);
  recorded.split("Hi.");
  EXPECT_THAT(pos_of(recorded.tokens().at(1)), ElementsAre("Punct"));
}

TEST(TokenizerTest, WebAddressesOfALocaleIteratorAreMerged) {
  zentak_test::TinyDocument document("loc");
  document.split("see http://a.b/c d");
  EXPECT_THAT(document.literals(), ElementsAre("see", "http://a.b/c", "d"));
  qor::Token const* url = document.tokens().at(1);
  ASSERT_EQ(url->morph_data.size(), 1u);
  EXPECT_EQ(url->morph_data.front().pos, "Url");
  // The Url reading's stem keeps the scheme and host and drops the path; the merged token gets
  // weight 100, only "internet" as a property, and exactly flag 0x800.
  EXPECT_EQ(url->morph_data.front().stem, "http://a.b");
  EXPECT_EQ(url->morph_data.front().weight, 100.0);
  EXPECT_THAT(url->properties, ElementsAre("internet"));
  EXPECT_EQ(url->flags, 0x800u);
  EXPECT_EQ(document.tokens().at(2)->flags, 0u);

  zentak_test::TinyDocument at_end("loc");
  // An address that ends the text is merged just the same, with its stem again cut after the host.
  at_end.split("see https://x.y/z/w");
  EXPECT_THAT(at_end.literals(), ElementsAre("see", "https://x.y/z/w"));
  EXPECT_EQ(at_end.tokens().at(1)->morph_data.front().stem, "https://x.y");
}

TEST(TokenizerTest, Measurements) {
  zentak_test::TinyDocument kg;
  kg.split("5kg");
  auto tokens = kg.tokens();
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0]->literal, "5");
  EXPECT_EQ(pos_of(tokens[0]).at(0), "Num");
  EXPECT_EQ(tokens[0]->flags, 0x800u);
  EXPECT_EQ(tokens[1]->literal, "kg");
  EXPECT_THAT(pos_of(tokens[1]), ElementsAre("Nn-Sym"));
  EXPECT_THAT(tokens[1]->properties, ElementsAre("unit"));
  EXPECT_EQ(tokens[1]->flags, 0x800u);
  EXPECT_EQ(tokens[0]->begin_offset, 0u);
  // "5" and "kg" split at one shared offset, so together they cover bytes 0 to 3 with no gap.
  EXPECT_EQ(tokens[0]->end_offset, tokens[1]->begin_offset);
  EXPECT_EQ(tokens[1]->end_offset, 3u);

  zentak_test::TinyDocument m;
  m.split("5m");
  tokens = m.tokens();
  ASSERT_EQ(tokens.size(), 2u);
  // "m" gets no reading, only "_mc_" and bit 0x200; the number before it loses 0x800, and the
  // sentence gets bit 0x2.
  EXPECT_TRUE(tokens[1]->morph_data.empty());
  EXPECT_THAT(tokens[1]->properties, ElementsAre("_mc_"));
  EXPECT_EQ(tokens[1]->flags, 0x200u);
  EXPECT_EQ(tokens[0]->flags, 0u);
  EXPECT_EQ(m.blackboard().sentences.at(0).second.sentence->flags & 0x2, 0x2u);

  zentak_test::TinyDocument bn;
  bn.split("20bn");
  tokens = bn.tokens();
  ASSERT_EQ(tokens.size(), 2u);
  // "bn" is read as Num with stem "bn" and has both "_mc_" and "measure".
  EXPECT_EQ(tokens[1]->morph_data.front().pos, "Num");
  EXPECT_EQ(tokens[1]->morph_data.front().stem, "bn");
  EXPECT_THAT(tokens[1]->properties, ElementsAre("_mc_", "measure"));

  zentak_test::TinyDocument amount;
  amount.split("$5bn");
  tokens = amount.tokens();
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_THAT(amount.literals(), ElementsAre("$", "5", "bn"));
  EXPECT_EQ(pos_of(tokens[0]).at(0), "Nn-Sym");
  EXPECT_THAT(tokens[0]->properties, Contains("currency"));
  EXPECT_EQ(tokens[0]->flags, 0x800u);
  EXPECT_THAT(pos_of(tokens[1]), ElementsAre("Num"));
  EXPECT_EQ(tokens[1]->flags, 0x800u);
  EXPECT_THAT(tokens[2]->properties, ElementsAre("measure"));
  // After "$", "5" keeps 0x800 like the currency sign, while "bn" gets 0x600 and ends at byte 4,
  // the end of the text.
  EXPECT_EQ(tokens[2]->flags, 0x600u);
  EXPECT_EQ(tokens[2]->end_offset, 4u);
}

// Each measure token of a sentence is split by its own captures, whatever
// the tokens before it matched; a token whose text lies partly outside the
// groups stays whole. Every piece is the text between its offsets.
TEST(TokenizerTest, EveryMeasureOfASentenceSplitsByItsOwnCaptures) {
  // The decimal part is non-capturing, so in "$1.5bn" the ".5" lies outside every group and the
  // token stays whole, while "$5bn" in the same sentence splits into "$", "5", "bn". In "5xkg" the
  // "x" is outside the groups, so that token stays whole too.
  char const* const decimals = "(\\$)?([0-9]+)(?:\\.[0-9]+)?(bn|m)?";
  struct Case {
    char const* measure;  // null for the installation's
    char const* text;
    std::vector<std::string> literals;
  };
  Case const cases[] = {
      {nullptr, "It cost $204bn today.", {"It", "cost", "$", "204", "bn", "today", "."}},
      {nullptr, "It cost 1482 and $204bn today.",
       {"It", "cost", "1482", "and", "$", "204", "bn", "today", "."}},
      {nullptr, "It cost $7k and $204bn.",
       {"It", "cost", "$", "7", "k", "and", "$", "204", "bn", "."}},
      {nullptr, "Paid $5 and $6 and $7.",
       {"Paid", "$", "5", "and", "$", "6", "and", "$", "7", "."}},
      {nullptr, "It cost 1482 and 5 more.", {"It", "cost", "1482", "and", "5", "more", "."}},
      {decimals, "It cost $1.5bn today.", {"It", "cost", "$1.5bn", "today", "."}},
      {decimals, "It cost $1.5bn and $5bn.",
       {"It", "cost", "$1.5bn", "and", "$", "5", "bn", "."}},
      {"([0-9]+)x(kg)", "Take 5xkg now.", {"Take", "5xkg", "now", "."}},
  };
  for (Case const& c : cases) {
    zentak_test::TinyDocument document;
    // Replaces the blackboard's measures regex before splitting; a null pattern keeps the one
    // already there.
    if (c.measure != nullptr) document.blackboard().measures = qor::Regex(c.measure, false);
    document.split(c.text);
    EXPECT_EQ(document.literals(), c.literals) << c.text;
    for (qor::Token const* token : document.tokens()) {
      ASSERT_LE(token->begin_offset, token->end_offset) << c.text;
      ASSERT_LE(token->end_offset, document.text().size()) << c.text;
      // Whatever splitting happened, each literal must be exactly the source bytes between its
      // offsets.
      EXPECT_EQ(token->literal,
                document.text().substr(token->begin_offset, token->end_offset - token->begin_offset))
          << c.text;
    }
  }
}

TEST(TokenizerTest, WhitespaceOnlyMakesNothing) {
  zentak_test::TinyDocument document;
  auto& blackboard = document.blackboard();
  // A Sentence spanning the three blanks is appended so its annotations can be inspected after the
  // call.
  blackboard.annotations->push_back(new qor::Sentence(0, 3));
  std::string const blanks = " \t ";
  // Blanks alone yield a result of 0 and leave the sentence with no annotations.
  EXPECT_EQ(qor::tokenize(blackboard, blanks.data(), blanks.data() + blanks.size()), 0);
  EXPECT_TRUE(static_cast<qor::Sentence*>(blackboard.annotations->tail)->annotations.empty());
}

TEST(TokenizerTest, SpaceSections) {
  icu::UnicodeString const text(u"a \t");
  // Offsets count UTF-16 units of "a \t": [1,3) is a space and a tab, and the empty [2,2) also
  // counts as a space section.
  EXPECT_TRUE(qor::is_space_section(1, 3, text));
  EXPECT_TRUE(qor::is_space_section(2, 2, text));
  EXPECT_FALSE(qor::is_space_section(0, 2, text));
  // [0,2) includes "a", and [2,4) runs past the 3-unit text, so neither counts.
  EXPECT_FALSE(qor::is_space_section(2, 4, text));
}

}  // namespace
