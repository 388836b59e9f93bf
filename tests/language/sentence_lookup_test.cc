/*
 * Tests finding a sentence by offset and stepping between sentences and between the tokens of a
 * sentence. get_sentence searches blackboard.sentences, a list of (offset, SentenceInfo) pairs,
 * which the first test fills by hand and the fixture fills by splitting text. move_to_sentence
 * steps by a signed count either from a sentence alone or through the blackboard's list.
 * count_tokens and move_to_token walk a sentence's annotation list with RawPtrIterator, moving it
 * as they go.
 */
#include "document/sentence_lookup.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "support/sentence_document.h"
#include "support/tiny_document.h"

namespace {

TEST(SentenceLookupTest, LastSentenceBeginningAtOrBeforeTheOffset) {
  zentak_test::SentenceDocument document("One. Two. Three.");
  qor::Blackboard& blackboard = document.blackboard();
  qor::Sentence second(5, 9);
  qor::Sentence third(10, 16);
  // With the list emptied, any offset gives nullptr.
  blackboard.sentences.clear();
  EXPECT_EQ(qor::get_sentence(blackboard, 0), nullptr);
  EXPECT_EQ(qor::get_sentence(blackboard, 7), nullptr);

  // Lookup goes by the first element of each pair, here 2, 5 and 10.
  blackboard.sentences.emplace_back(2, qor::SentenceInfo(document.sentence()));
  blackboard.sentences.emplace_back(5, qor::SentenceInfo(&second));
  blackboard.sentences.emplace_back(10, qor::SentenceInfo(&third));
  EXPECT_EQ(qor::get_sentence(blackboard, 0)->sentence, document.sentence())
      << "offset 0: the first entry";
  // Offset 0 returns the first entry although its key is 2, while offset 1 gives nullptr.
  EXPECT_EQ(qor::get_sentence(blackboard, 1), nullptr);
  EXPECT_EQ(qor::get_sentence(blackboard, 5)->sentence, &second);
  // Between keys the last entry with a key at or below the offset wins: 9 falls under key 5, and
  // 500 under key 10 because nothing bounds the last entry.
  EXPECT_EQ(qor::get_sentence(blackboard, 9)->sentence, &second)
      << "between sentences: the earlier one";
  EXPECT_EQ(qor::get_sentence(blackboard, 500)->sentence, &third);
}

// Three sentences of the tiny language, each laid out by the tokenizer.
class SentenceNavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    document_.split("One two. Three. Four five.");
    for (auto const& entry : document_.blackboard().sentences) sentences_.push_back(entry.second.sentence);
    ASSERT_EQ(sentences_.size(), 3u);
  }

  zentak_test::TinyDocument document_;
  std::vector<qor::Sentence*> sentences_;
};

TEST_F(SentenceNavigationTest, MovesBetweenSentences) {
  EXPECT_EQ(qor::move_to_sentence(sentences_[0], 2), sentences_[2]);
  EXPECT_EQ(qor::move_to_sentence(sentences_[2], -2), sentences_[0]);
  // A step of 0 returns the start, and stepping past either end gives nullptr.
  EXPECT_EQ(qor::move_to_sentence(sentences_[1], 0), sentences_[1]);
  EXPECT_EQ(qor::move_to_sentence(sentences_[1], 2), nullptr);
  EXPECT_EQ(qor::move_to_sentence(sentences_[0], -1), nullptr);
  qor::Blackboard& blackboard = document_.blackboard();
  // Through the blackboard, +2 from index 1 lands on index 0 and +1 on index 2, matching (1+2) mod
  // 3 = 0.
  EXPECT_EQ(qor::move_to_sentence(blackboard, sentences_[1], 2), sentences_[0]);
  EXPECT_EQ(qor::move_to_sentence(blackboard, sentences_[1], 1), sentences_[2]);
  blackboard.sentences.clear();
  EXPECT_EQ(qor::move_to_sentence(blackboard, sentences_[1], 2), nullptr);
}

TEST_F(SentenceNavigationTest, MovesBetweenTokensAndCountsThem) {
  // One two . : concept, three tokens, end marker, end of stream.
  auto& members = sentences_[0]->annotations;
  qor::RawPtrIterator it(members.head);
  qor::RawPtrIterator const end_marker(members.tail->prev);
  // The iterator is advanced up to end_marker, and the concept at the head is not counted, leaving
  // the three tokens.
  EXPECT_EQ(qor::count_tokens(it, end_marker), 3u);
  EXPECT_EQ(it, end_marker);

  qor::RawPtrIterator last_token(end_marker->prev);
  // The iterator moves with the result and can land on the end marker.
  EXPECT_EQ(qor::move_to_token(members, last_token, 1), end_marker.get());
  EXPECT_EQ(last_token, end_marker);

  qor::RawPtrIterator from(end_marker->prev);  // "."
  EXPECT_EQ(static_cast<qor::Token*>(qor::move_to_token(members, from, -1))->literal, "two");
  EXPECT_EQ(static_cast<qor::Token*>(qor::move_to_token(members, from, -1))->literal, "One");
  EXPECT_EQ(qor::move_to_token(members, from, -1), nullptr) << "the concept is never examined";
  // Once it has run off the front, the iterator equals members.end().
  EXPECT_EQ(from, members.end());

  qor::RawPtrIterator here(members.head);
  EXPECT_EQ(qor::move_to_token(members, here, 0), members.head);
  // Overrunning likewise gives nullptr and leaves the iterator at end().
  EXPECT_EQ(qor::move_to_token(members, here, 50), nullptr);
  EXPECT_EQ(here, members.end());
}

TEST_F(SentenceNavigationTest, SentencesFoundByOffset) {
  qor::Blackboard& blackboard = document_.blackboard();
  // "One two. " is 3+1+3+1+1 = 9 characters, so offset 9 is where "Three." begins.
  EXPECT_EQ(qor::get_sentence(blackboard, 9)->sentence, sentences_[1]);
  EXPECT_EQ(qor::get_sentence(blackboard, 8)->sentence, sentences_[0]) << "the blank between";
}

}  // namespace
