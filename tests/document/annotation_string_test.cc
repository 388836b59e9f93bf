/*
 * Checks the text built from annotation ranges. get_annotation_string joins token literals with
 * single spaces, while get_annotation_real_string spaces tokens by their offsets, drops lone
 * hyphen tokens and puts stems for marked proper names. The canonical, person-canonical and
 * POS-sequence helpers read one concept's range, and cleanup_input maps typographic punctuation to
 * ASCII. The fixture holds one concept at the start of a sentence and appends tokens; close ends
 * the range with an EndAnnotation tied to the concept and an EndOfStream.
 */
#include "document/annotation_string.h"

#include <cstdint>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace {

using qor::Concept;
using qor::RawPtrIterator;
using qor::Token;

// A sentence holding one concept over every token the test adds.
class AnnotationStringTest : public ::testing::Test {
 protected:
  AnnotationStringTest() : concept_(new Concept("Person", 0, 0)) {
    sentence_.annotations.push_back(concept_);
  }

  Token* token(std::string literal, std::uint32_t begin, std::uint32_t end) {
    auto* t = new Token(std::move(literal), begin, end);
    sentence_.annotations.push_back(t);
    return t;
  }

  Token* reading(std::string literal, std::uint32_t begin, std::uint32_t end, char const* pos,
                 char const* stem) {
    Token* t = token(std::move(literal), begin, end);
    t->morph_data.emplace_back(pos, stem, 0.0);
    return t;
  }

  // Closes the concept after the tokens added so far.
  Concept* close() {
    // The end offset comes from the last annotation added; with no tokens that is the concept
    // itself.
    auto* end = new qor::EndAnnotation(sentence_.annotations.tail->end_offset);
    end->add(concept_);
    concept_->end_annotation = end;
    sentence_.annotations.push_back(end);
    sentence_.annotations.push_back(new qor::EndOfStream(end->end_offset));
    return concept_;
  }

  std::string literal_string() {
    // close runs unconditionally here, so a test calls literal_string at most once and before
    // real_string, which closes only when no end exists yet.
    close();
    return qor::get_annotation_string(RawPtrIterator(concept_),
                                      RawPtrIterator(concept_->end_annotation));
  }
  std::string real_string() {
    if (concept_->end_annotation == nullptr) close();
    return qor::get_annotation_real_string(RawPtrIterator(concept_),
                                           RawPtrIterator(concept_->end_annotation));
  }

  qor::Sentence sentence_{0, 0};
  Concept* concept_;
};

TEST_F(AnnotationStringTest, HyphenTokenIsDroppedFromTheRealString) {
  token("New", 0, 3);
  token("-", 3, 4);
  token("York", 4, 8);
  EXPECT_EQ(literal_string(), "New - York");
  EXPECT_EQ(real_string(), "New York");
}

TEST_F(AnnotationStringTest, TokenThatOnlyBeginsWithAHyphenIsKept) {
  token("from", 0, 4);
  token("-5", 5, 7);
  token("-", 8, 9);
  token("-3", 10, 12);
  EXPECT_EQ(literal_string(), "from -5 - -3");
  // Only the lone hyphen token is dropped; -5 and -3 begin with a hyphen but keep it, and the gaps
  // in their offsets give single spaces.
  EXPECT_EQ(real_string(), "from -5 -3");
}

TEST_F(AnnotationStringTest, RealSpacingFollowsTheDocument) {
  token("a", 0, 1);
  token("b", 4, 5);  // three spaces before it
  token("c", 5, 6);  // touching, like a word and its comma
  EXPECT_EQ(literal_string(), "a b c");
  // A gap of any width, here offsets 1 to 4, becomes one space, and the touching offsets at 5 join
  // b and c.
  EXPECT_EQ(real_string(), "a bc");
}

TEST_F(AnnotationStringTest, BlankTokensAtTheEndsAreTrimmed) {
  token("\t\r", 0, 2);
  token("x\xC3\xA9", 3, 6);
  token(" \n\x0B", 7, 10);
  // Blank tokens at either end are trimmed from both strings; the middle token's bytes pass
  // through unchanged.
  EXPECT_EQ(literal_string(), "x\xC3\xA9");
  EXPECT_EQ(real_string(), "x\xC3\xA9");
}

TEST_F(AnnotationStringTest, MarkedProperNamesGiveTheirStem) {
  reading("Mary", 0, 4, "Prop-Std", "mary")->properties.insert("giv");
  reading("Ann", 5, 8, "Prop-Std", "ann")->morph_data.front().features.push_back("fam");
  reading("Smith's", 9, 16, "Prop-Gen", "Smith");
  reading("Lee", 17, 20, "Prop-Std", "lee");                    // a name, but not marked
  reading("dog's", 21, 26, "Nn-Std", "dog")->properties.insert("gen");  // marked, but no name
  reading("Guessed's", 27, 36, "Prop-Gen", "Guessed")->properties.insert("guess");
  EXPECT_EQ(literal_string(), "Mary Ann Smith's Lee dog's Guessed's");
  // A Prop reading gives its stem when marked by property giv, feature fam or the Prop-Gen POS;
  // Lee has no mark, dog's is no Prop reading, and the guess property keeps the literal even under
  // Prop-Gen.
  EXPECT_EQ(real_string(), "mary ann Smith Lee dog's Guessed's");
}

TEST_F(AnnotationStringTest, CanonicalFormsOfAConcept) {
  reading("john", 0, 4, "Prop-Std", "john");
  reading("smith's", 5, 12, "Prop-Gen", "smith");
  close();
  EXPECT_EQ(qor::get_canonical(concept_), "john smith's");
  // The person form capitalizes each stem and drops the genitive, so john and smith give John
  // Smith.
  EXPECT_EQ(qor::get_person_canonical(concept_), "John Smith");

  concept_->add("canonical", "", qor::kOwnList);  // present but empty
  // An empty canonical attribute is passed over; a non-empty one replaces both forms verbatim.
  EXPECT_EQ(qor::get_canonical(concept_), "john smith's");
  EXPECT_EQ(qor::get_person_canonical(concept_), "John Smith");
  concept_->remove_attributes("canonical");
  concept_->add("canonical", "J. Smith", qor::kOwnList);
  EXPECT_EQ(qor::get_canonical(concept_), "J. Smith");
  EXPECT_EQ(qor::get_person_canonical(concept_), "J. Smith");
}

TEST_F(AnnotationStringTest, PosSequenceTakesTheHeadOfEachFirstReading) {
  reading("the", 0, 3, "Det", "the");
  reading("old", 4, 7, "Adj-Std", "old")->morph_data.emplace_back("V-Pres", "old", 0.0);
  token("???", 8, 11);
  reading("cars", 12, 16, "Nn-Pl", "car");
  close();
  EXPECT_EQ(qor::get_pos_sequence(concept_), "DetAdjNn");
}

TEST_F(AnnotationStringTest, RangeWithoutTokensIsEmpty) {
  close();
  EXPECT_EQ(qor::get_canonical(concept_), "");
  EXPECT_EQ(qor::get_person_canonical(concept_), "");
  EXPECT_EQ(qor::get_pos_sequence(concept_), "");
}

TEST(AnnotationStringRangeTest, SentencesInARangeAreRenderedWhole) {
  qor::AnnotationCollection document;
  for (std::uint32_t s = 0; s < 2; ++s) {
    auto* sentence = new qor::Sentence(10 * s, 10 * s + 5);
    sentence->annotations.push_back(new Token(s == 0 ? "One" : "Two", 10 * s, 10 * s + 3));
    sentence->annotations.push_back(new Token(".", 10 * s + 3, 10 * s + 4));
    document.push_back(sentence);
  }
  EXPECT_EQ(qor::get_annotation_string(document.begin(), document.end()), "One . Two .");
  EXPECT_EQ(qor::get_annotation_real_string(document.begin(), document.end()), "One. Two.");
  // A range over sentences renders all their tokens, the gap between sentences becoming a space;
  // ending at tail leaves out the second sentence.
  EXPECT_EQ(qor::get_annotation_string(document.begin(), RawPtrIterator(document.tail)), "One .");
}

TEST(CleanupInputTest, TypographicPunctuationBecomesAscii) {
  EXPECT_EQ(qor::cleanup_input("\xE2\x80\x9Cquoted\xE2\x80\x9D \xC5\x81\xC3\xB3"
                               "d\xC5\xBA it\xE2\x80\x99s"),
            "\"quoted\" l\xC3\xB3"
            "d\xC5\xBA it\xE2\x80\x99s");
  // Code point 0x2019 has no table entry, so its bytes stay in the output, while 0x0141 maps to l.
  EXPECT_EQ(qor::qor_input_converter.count(0x2019), 0u);
  EXPECT_EQ(qor::qor_input_converter.at(0x0141), static_cast<uint32_t>('l'));
}

}  // namespace
