/*
 * Checks disambiguate, which walks a postagger automaton built from arc lines over each token's
 * readings. It keeps the readings with the highest score, weighted by their summed outputs, and
 * otherwise leaves equal shares. It also checks the compound pruning of auto_disambiguate. The
 * fixture owns one TinyDocument. use_postagger swaps that document's postagger, and
 * add_read_sentence adds sentences whose tokens carry the given readings. weighted_readings prints
 * each kept reading as "POS weight", so results compare as lists.
 */
#include "language/disambiguation.h"

#include <memory>
#include <string>
#include <vector>

#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "afst/afst.h"
#include "afst/lexicon_source.h"
#include "foundation/exception.h"
#include "language/reading_import.h"
#include "language/tokenizer.h"
#include "support/read_sentence.h"
#include "support/tiny_document.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using zentak_test::add_read_sentence;
using zentak_test::tokens_of;
using zentak_test::weighted_readings;

// A tiny document whose postagger is built from arc lines.
class DisambiguationTest : public ::testing::Test {
 protected:
  void use_postagger(std::vector<std::string> const& lines) {
    // The postagger is held through a shared pointer. A later disambiguate call on this document
    // uses whichever postagger was set last.
    document_.blackboard().morph_data->postagger =
        std::make_shared<qor::afst::AFst>(qor::afst::build_lexicon(lines));
  }

  qor::Blackboard& blackboard() { return document_.blackboard(); }

  zentak_test::TinyDocument document_;
};

TEST_F(DisambiguationTest, TheHighestScoringReadingsStay) {
  struct Case {
    std::vector<std::string> postagger;
    std::vector<std::string> kept;
  };
  // When no arc matches, as with "Adj", the two readings keep equal weights of 0.5. A scored
  // reading replaces them with its summed score.
  Case const cases[] = {
      {{"V-Pres:[#2]"}, {"V-Pres 2"}},
      // A final state reached by matching "-" scores the rest of the input.
      {{"Nn-:[#3]"}, {"Nn-Sg 3"}},
      {{"Adj:[#4]"}, {"Nn-Sg 0.5", "V-Pres 0.5"}},
      // A negative score ranks below the unscored reading.
      {{"Nn-Sg:[#-1]"}, {"V-Pres 0.5"}},
      {{"Nn-Sg:[#2]", "V-Pres:[#2]"}, {"Nn-Sg 2", "V-Pres 2"}},
      // The scores of every output on the path add up.
      {{"Nn-Sg:[#2][#0.5]"}, {"Nn-Sg 2.5"}},
  };
  for (Case const& c : cases) {
    // Each case uses its own document, because its postagger differs from the fixture's.
    zentak_test::TinyDocument document;
    document.blackboard().morph_data->postagger =
        std::make_shared<qor::afst::AFst>(qor::afst::build_lexicon(c.postagger));
    qor::Sentence* sentence = add_read_sentence(
        document.blackboard(), {{"dog", {"Nn-Sg", "V-Pres"}}, {"the", {"Det-Def"}}});
    EXPECT_TRUE(qor::disambiguate(document.blackboard()));
    EXPECT_THAT(weighted_readings(*tokens_of(*sentence)[0]), ElementsAreArray(c.kept))
        << c.postagger.front();
    // A token of one reading is not scored.
    EXPECT_THAT(weighted_readings(*tokens_of(*sentence)[1]), ElementsAre("Det-Def 1"));
  }
}

TEST_F(DisambiguationTest, ContextArcsLookAtNeighbours) {
  // Each sentence below tests one arc. A following Nn- reading favours V-Pres. A preceding stem
  // "to" favours Nn-Sg. A following token with the property "plural" favours Adj. The markup and
  // lone cases show that a markup token is not a neighbour and that a missing neighbour matches
  // nothing.
  use_postagger({"V-Pres\\<+p1>Nn-:[#3]", "Nn-Sg\\<-s1>to:[#4]", "Adj\\<+m1_plural>:[#5]"});
  qor::Sentence* next_noun = add_read_sentence(
      blackboard(), {{"dog", {"Nn-Sg", "V-Pres"}}, {"cats", {"Nn-Pl", "V-Pres"}}});
  // This markup token has its own Nn-Sg reading and is appended after "dog". It still must not
  // count as the next token.
  auto* markup = new qor::Token("<b>", 20, 23);
  markup->flags |= qor::token_flags::kMarkup;
  markup->morph_data.emplace_back("Nn-Sg", "<b>", 1.0);
  qor::Sentence* next_markup = add_read_sentence(blackboard(), {{"dog", {"Nn-Sg", "V-Pres"}}}, 10);
  next_markup->annotations.insert(next_markup->annotations.tail, markup);
  qor::Sentence* alone = add_read_sentence(blackboard(), {{"dog", {"Nn-Sg", "V-Pres"}}}, 30);
  qor::Sentence* stem_before = add_read_sentence(
      blackboard(), {{"to", {"Prep"}}, {"walk", {"Nn-Sg", "V-Pres"}}}, 40);
  qor::Sentence* property_after = add_read_sentence(
      blackboard(), {{"red", {"Adj", "Nn-Sg"}}, {"cars", {"Nn-Pl"}}}, 50);
  tokens_of(*property_after)[1]->properties.insert("plural");

  qor::disambiguate(blackboard());
  EXPECT_THAT(weighted_readings(*tokens_of(*next_noun)[0]), ElementsAre("V-Pres 3"));
  EXPECT_THAT(weighted_readings(*tokens_of(*next_markup)[0]),
              ElementsAre("Nn-Sg 0.5", "V-Pres 0.5"));
  EXPECT_THAT(weighted_readings(*tokens_of(*alone)[0]), ElementsAre("Nn-Sg 0.5", "V-Pres 0.5"));
  EXPECT_THAT(weighted_readings(*tokens_of(*stem_before)[1]), ElementsAre("Nn-Sg 4"));
  EXPECT_THAT(weighted_readings(*tokens_of(*property_after)[0]), ElementsAre("Adj 5"));
}

TEST_F(DisambiguationTest, AnEpsilonArcIntoAFinalStateAtTheEndWarnsAndIsNotTaken) {
  // The output is one symbol longer than the input: the last arc reads nothing.
  use_postagger({"V-Pres:V-Pres[#1]"});
  qor::Sentence* sentence = add_read_sentence(blackboard(), {{"dog", {"Nn-Sg", "V-Pres"}}});
  ::testing::internal::CaptureStderr();
  qor::disambiguate(blackboard());
  // The walk prints this warning to stderr and scores nothing. Both readings stay at 0.5.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Warning, Check the Postagger file for strange constructions.\n");
  EXPECT_THAT(weighted_readings(*tokens_of(*sentence)[0]), ElementsAre("Nn-Sg 0.5", "V-Pres 0.5"));
}

TEST_F(DisambiguationTest, ACyclicPostaggerFailsInsteadOfWalkingForever) {
  // The start state reads nothing and returns to itself.
  auto network = std::make_shared<fst::StdVectorFst>();
  // State 0 is the start and is never made final. Its only arc reads and writes label 0, here
  // named "eps", and leads back to itself.
  network->SetStart(network->AddState());
  network->AddArc(0, fst::StdArc(0, 0, fst::TropicalWeight::One(), 0));
  fst::SymbolTable symbols;
  symbols.AddSymbol("eps");
  network->SetInputSymbols(&symbols);
  network->SetOutputSymbols(&symbols);
  blackboard().morph_data->postagger = std::make_shared<qor::afst::AFst>(network);
  add_read_sentence(blackboard(), {{"dog", {"Nn-Sg", "V-Pres"}}});
  try {
    qor::disambiguate(blackboard());
    ADD_FAILURE() << "no error";
  } catch (qor::Exception const& error) {
    // Following the loop would never end. disambiguate must throw instead, with a message that
    // points to cycles.
    EXPECT_THAT(error.what(), HasSubstr("check the postagger file for cycles"));
  }
}

TEST_F(DisambiguationTest, WithoutAPostaggerNothingChanges) {
  qor::Sentence* sentence = add_read_sentence(blackboard(), {{"dog", {"Nn-Sg", "V-Pres"}}});
  // With no postagger set, disambiguate still returns true, and the readings keep their equal
  // shares.
  EXPECT_TRUE(qor::disambiguate(blackboard()));
  EXPECT_THAT(weighted_readings(*tokens_of(*sentence)[0]), ElementsAre("Nn-Sg 0.5", "V-Pres 0.5"));
}

// The component counts of the readings that compound pruning keeps.
std::vector<std::size_t> pruned(std::vector<std::size_t> const& counts, bool compound = true) {
  // Builds one token with one Nn-Sg reading per entry of counts, each with that many components.
  // It runs auto_disambiguate and returns the component counts that remain, in order.
  zentak_test::TinyDocument document;
  qor::Sentence* sentence = add_read_sentence(document.blackboard(), {{"houseboat", {}}});
  qor::Token& token = *tokens_of(*sentence)[0];
  if (compound) token.flags |= qor::kCompoundReadingFlag;
  for (std::size_t count : counts) {
    qor::MorphData& reading = token.morph_data.emplace_back("Nn-Sg", "houseboat", 1.0);
    reading.components.resize(count);
  }
  EXPECT_TRUE(qor::auto_disambiguate(document.blackboard()));
  std::vector<std::size_t> kept;
  for (qor::MorphData const& reading : token.morph_data) kept.push_back(reading.components.size());
  return kept;
}

TEST(CompoundPruningTest, ReadingsWithFewerComponentsThanTheLastKeptStay) {
  // A reading stays only when it has fewer components than the last one kept. In {3,2,3,1}: 3 is
  // kept, 2 < 3 is kept, 3 is dropped, and 1 < 2 is kept. Without the compound flag, nothing is
  // pruned.
  EXPECT_THAT(pruned({3, 2, 3, 1}), ElementsAre(3, 2, 1));
  EXPECT_THAT(pruned({2, 2, 2}), ElementsAre(2));
  EXPECT_THAT(pruned({1, 2, 3}), ElementsAre(1));
  EXPECT_THAT(pruned({3, 2, 3, 1}, false), ElementsAre(3, 2, 3, 1));
}

}  // namespace
