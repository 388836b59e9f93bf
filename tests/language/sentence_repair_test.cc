#include "language/sentence_repair.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "document/blackboard.h"
#include "language/dictionary_lookup.h"
#include "language/sentence_edit.h"
#include "support/tiny_document.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// What breaks the layout of the document's sentences, "" when nothing: each
// sentence spans its tokens, opens with its own "Sentence" concept over the
// same range, which its last end marker closes, ends with an end of stream,
// and has its entry, in order, in blackboard.sentences.
std::string layout_faults(qor::Blackboard const& blackboard) {
  std::ostringstream faults;
  std::size_t index = 0;
  for (qor::Annotation& node : *blackboard.annotations) {
    auto& sentence = static_cast<qor::Sentence&>(node);
    auto& members = sentence.annotations;
    std::string const where = "sentence " + std::to_string(index) + ": ";
    auto* concept = static_cast<qor::Concept*>(members.head);
    if (concept == nullptr || concept->type != qor::Annotation::kConcept ||
        concept->uri != "Sentence") {
      faults << where << "no Sentence concept first; ";
      ++index;
      continue;
    }
    qor::Annotation* first = concept->next;
    qor::Annotation* stream_end = members.tail;
    qor::Annotation* marker = stream_end->prev;
    if (stream_end->type != qor::Annotation::kEndOfStream) faults << where << "no end of stream; ";
    if (marker->type != qor::Annotation::kEndAnnotation) faults << where << "no end marker; ";
    if (first->begin_offset != sentence.begin_offset || marker->prev->end_offset != sentence.end_offset)
      faults << where << "does not span its tokens; ";
    if (concept->begin_offset != sentence.begin_offset || concept->end_offset != sentence.end_offset)
      faults << where << "concept range differs; ";
    auto const& closed = static_cast<qor::EndAnnotation*>(marker)->concepts;
    if (concept->end_annotation != marker || closed.size() != 1 || closed[0] != concept)
      faults << where << "concept not closed by its last marker alone; ";
    int concepts = 0;
    for (qor::Annotation& member : members) concepts += member.type == qor::Annotation::kConcept;
    if (concepts != 1) faults << where << concepts << " concepts; ";
    if (index >= blackboard.sentences.size() ||
        blackboard.sentences[index].second.sentence != &sentence ||
        blackboard.sentences[index].first != sentence.begin_offset ||
        blackboard.sentences[index].second.annotations != &members) {
      faults << where << "index entry differs; ";
    }
    ++index;
  }
  if (index != blackboard.sentences.size()) faults << "index has " << blackboard.sentences.size();
  return faults.str();
}

// The pieces as sentences of a tinycase document, looked up and repaired.
std::vector<std::string> repaired(zentak_test::TinyDocument& document,
                                  std::vector<std::string> const& pieces) {
  document.tokenize_sentences(pieces);
  qor::add_dictionary_lookup_information(document.blackboard());
  qor::fix_sentences(&document.blackboard());
  EXPECT_EQ(layout_faults(document.blackboard()), "");
  return document.sentences();
}

TEST(SentenceRepairTest, SplitsAndJoins) {
  struct {
    std::vector<std::string> pieces;
    std::vector<std::string> sentences;
  } const cases[] = {
      // A quotation closed after a sentence mark, before a capital.
      {{"He said \u201CStop.\u201D Then he left."},
       {"He said \u201CStop.\u201D", "Then he left."}},
      // Two quotations in a row.
      {{"\u201CYes\u201D \u201CNo\u201D"}, {"\u201CYes\u201D", "\u201CNo\u201D"}},
      // A sentence mark before a quotation that goes on, or before "Punct".
      {{"we left. \"the dog"}, {"we left.", "\"the dog"}},
      {{"we left. - the dog"}, {"we left.", "- the dog"}},
      // A sentence mark that stays inside.
      {{"we left. the dog"}, {"we left. the dog"}},
      // A given name ending a sentence and a family name opening the next.
      {{"We met John", "Smith left."}, {"We met John Smith left."}},
      {{"We met John", "Paris left."}, {"We met John", "Paris left."}},
      {{"Stop"}, {"Stop"}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.pieces.front());
    zentak_test::TinyDocument document("tinycase");
    EXPECT_THAT(repaired(document, c.pieces), ElementsAreArray(c.sentences));
  }
}

TEST(SentenceRepairTest, SentenceMarksInsideBecomePlainPunctuation) {
  zentak_test::TinyDocument document("tinycase");
  ASSERT_THAT(repaired(document, {"we left?! the dog"}), ElementsAre("we left?! the dog"));
  std::vector<qor::Token*> const tokens = document.tokens();
  for (int i : {2, 3}) {
    ASSERT_EQ(tokens[i]->morph_data.size(), 1u);
    EXPECT_EQ(tokens[i]->morph_data.front().pos, "Punct");
    EXPECT_EQ(tokens[i]->morph_data.front().stem, tokens[i]->literal);
    EXPECT_EQ(tokens[i]->morph_data.front().weight, 1.0);
  }
}

TEST(SentenceRepairTest, AbbreviationAtALineEnd) {
  struct {
    char const* text;
    std::vector<std::string> sentences;
  } const cases[] = {
      {"See Fig.\nTable shows", {"See Fig.", "Table shows"}},
      {"See Fig.\nParis shows", {"See Fig.\nParis shows"}},
      {"See Fig. Table shows", {"See Fig. Table shows"}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    zentak_test::TinyDocument document("tinycase");
    // What the sentence splitter protects for the tokenizer.
    std::string const text = c.text;
    auto const begin = static_cast<std::uint32_t>(text.find("Fig."));
    document.blackboard().protected_spans.push_back({begin, begin + 4, qor::ProtectedSpan::kAbbreviation});
    EXPECT_THAT(repaired(document, {text}), ElementsAreArray(c.sentences));
    qor::Token const* opening = document.tokens()[2];
    if (c.sentences.size() == 2) {
      // The new sentence's first word is looked up as such.
      EXPECT_EQ(opening->properties.count("init-token"), 1u);
    }
  }
}

TEST(SentenceRepairTest, SplitSentenceThenAppendRestoresOneSentence) {
  zentak_test::TinyDocument document("tinycase");
  document.tokenize_sentences({"we saw the dog"});
  qor::Blackboard& blackboard = document.blackboard();
  auto* sentence = static_cast<qor::Sentence*>(blackboard.annotations->head);
  qor::Sentence* tail = qor::split_sentence(*blackboard.annotations, sentence, nullptr,
                                            document.token("the"));
  blackboard.sentences.emplace_back(tail->begin_offset, qor::SentenceInfo(tail));
  EXPECT_THAT(document.sentences(), ElementsAre("we saw", "the dog"));
  EXPECT_EQ(document.token("the")->properties.count("init-token"), 1u);
  EXPECT_EQ(layout_faults(blackboard), "");

  qor::append_sentences(blackboard, *blackboard.annotations, 0, sentence);
  EXPECT_THAT(document.sentences(), ElementsAre("we saw the dog"));
  EXPECT_EQ(layout_faults(blackboard), "");
}

// Run twice by CTest: as discovered (the default limit) and with
// ZENTAK_MAX_NROF_TOKENS=10 (its own entry), which the library reads once.
TEST(TokenLimitTest, LongSentencesAreCutAtTheLimit) {
  char const* const setting = std::getenv("ZENTAK_MAX_NROF_TOKENS");
  int const limit = setting != nullptr ? std::atoi(setting) : 150;
  ASSERT_TRUE(limit == 150 || limit == 10) << "no expectation for the limit " << limit;
  int const words = limit == 150 ? 400 : 25;
  std::vector<int> const expected =
      limit == 150 ? std::vector<int>{150, 150, 100} : std::vector<int>{10, 10, 5};

  std::string text = "dog";
  for (int i = 1; i < words; ++i) text += " dog";
  zentak_test::TinyDocument document("tinycase");
  repaired(document, {text});
  std::vector<int> sizes;
  for (qor::Annotation& sentence : *document.blackboard().annotations) {
    int tokens = 0;
    for (qor::Annotation& member : static_cast<qor::Sentence&>(sentence).annotations) {
      tokens += member.type == qor::Annotation::kToken;
    }
    sizes.push_back(tokens);
  }
  EXPECT_EQ(sizes, expected);
}

// Runs of sentence marks are cut at the limit like words. Each sentence
// gives its first word (the first token that is no punctuation, maybe in a
// later sentence) "init-token": the lookup the first, each cut the others;
// no other token gets it.
TEST(TokenLimitTest, RunsOfSentenceMarksAreCutAtTheLimit) {
  char const* const setting = std::getenv("ZENTAK_MAX_NROF_TOKENS");
  int const limit = setting != nullptr ? std::atoi(setting) : 150;
  auto const run = [](char const* mark, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(text.empty() ? "" : " ") + mark;
    return text;
  };
  std::string const cases[] = {
      run(".", 3 * limit) + " dog",
      run("!", limit + limit / 2) + " dog " + run("?", 2 * limit),
      run(".", limit / 2) + " dog " + run(".", limit) + " the " + run("!", limit),
      "dog " + run("?", 3 * limit),
  };
  for (std::string const& text : cases) {
    SCOPED_TRACE(text);
    zentak_test::TinyDocument document("tinycase");
    repaired(document, {text});
    std::vector<qor::Token*> const tokens = document.tokens();
    std::vector<int> sizes;
    std::vector<qor::Token*> openings;
    std::size_t index = 0;
    for (qor::Annotation& sentence : *document.blackboard().annotations) {
      auto const first = index;
      for (qor::Annotation& member : static_cast<qor::Sentence&>(sentence).annotations) {
        index += member.type == qor::Annotation::kToken;
      }
      sizes.push_back(static_cast<int>(index - first));
      for (std::size_t i = first; i < tokens.size(); ++i) {
        if (tokens[i]->literal == "dog" || tokens[i]->literal == "the") {
          openings.push_back(tokens[i]);
          break;
        }
      }
    }
    std::vector<int> expected(tokens.size() / static_cast<std::size_t>(limit), limit);
    if (tokens.size() % static_cast<std::size_t>(limit) != 0) {
      expected.push_back(static_cast<int>(tokens.size() % static_cast<std::size_t>(limit)));
    }
    EXPECT_EQ(sizes, expected);
    for (qor::Token* token : tokens) {
      bool const opens = std::find(openings.begin(), openings.end(), token) != openings.end();
      EXPECT_EQ(token->properties.count("init-token"), opens ? 1u : 0u) << token->begin_offset;
    }
  }
}

}  // namespace
