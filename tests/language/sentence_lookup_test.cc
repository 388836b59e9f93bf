#include "language/sentence_lookup.h"

#include <memory>

#include <gtest/gtest.h>

#include "support/sentence_document.h"

namespace {

TEST(SentenceLookupTest, LastSentenceBeginningAtOrBeforeTheOffset) {
  zentak_test::SentenceDocument document("One. Two. Three.");
  qor::Blackboard& blackboard = document.blackboard();
  qor::Sentence second(5, 9);
  qor::Sentence third(10, 16);
  blackboard.sentences.clear();
  EXPECT_EQ(qor::get_sentence(blackboard, 0), nullptr);
  EXPECT_EQ(qor::get_sentence(blackboard, 7), nullptr);

  blackboard.sentences.emplace_back(2, qor::SentenceInfo(document.sentence()));
  blackboard.sentences.emplace_back(5, qor::SentenceInfo(&second));
  blackboard.sentences.emplace_back(10, qor::SentenceInfo(&third));
  EXPECT_EQ(qor::get_sentence(blackboard, 0)->sentence, document.sentence())
      << "offset 0: the first entry";
  EXPECT_EQ(qor::get_sentence(blackboard, 1), nullptr);
  EXPECT_EQ(qor::get_sentence(blackboard, 5)->sentence, &second);
  EXPECT_EQ(qor::get_sentence(blackboard, 9)->sentence, &second)
      << "between sentences: the earlier one";
  EXPECT_EQ(qor::get_sentence(blackboard, 500)->sentence, &third);
}

}  // namespace
