/*
 * Exercises the HMM model loader and the tagger built on it. hmm::load reads three rows of a store
 * (start-hmm, emission-hmm and transmission-hmm) into a Resource. Its start and transition maps
 * are keyed by part-of-speech ids, and its emission map by "word^^POS" strings. write_store plants
 * such rows for the loader tests. The tagger tests build sentences on a TinyDocument's blackboard
 * with add_read_sentence. They then run hmm::execute, hmm::sentence or a CalculatePermutation
 * lattice directly, and read back which morph_data readings each token keeps.
 */
#include "language/hmm_tagger.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "afst/store.h"
#include "engine/engine.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "foundation/pos_table.h"
#include "language/hmm_resource.h"
#include "language/language_module.h"
#include "support/log_capture.h"
#include "support/read_sentence.h"
#include "support/tiny_document.h"

namespace {

namespace hmm = qor::core::hmm;
namespace store = qor::afst::serialization;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using zentak_test::add_read_sentence;
using zentak_test::ReadToken;
using zentak_test::tokens_of;

// Start and transition keys are numeric part-of-speech ids, so the tests look the names up through
// pos_table rather than writing numbers.
std::uint32_t id(char const* pos) { return qor::language::pos_table::id(pos); }

// Writes a store with the given (key, text) rows.
void write_store(std::string const& path, std::vector<std::pair<std::string, std::string>> const& rows) {
  // Each row is stored with an empty attribute string. A failed ASSERT here returns only from this
  // helper, not from the calling test.
  auto const db = store::open_shared_db(path);
  ASSERT_TRUE(store::create_cbf_table(db.get()));
  for (auto const& [key, text] : rows) {
    store::store_binary_data(db.get(), key, "", text.data(), text.size());
  }
}

// Readings are listed in their morph_data order, so ElementsAre checks both which parts of speech
// survive tagging and how many readings remain.
std::vector<std::string> parts_of_speech(qor::Token const& token) {
  std::vector<std::string> result;
  for (qor::MorphData const& reading : token.morph_data) result.push_back(reading.pos);
  return result;
}

TEST(HmmResourceTest, TheTinyModelIsReadFromItsStore) {
  zentak_test::TinyDapset tiny;
  hmm::Resource const model = hmm::load(tiny.file("tiny.hmm"));
  // The tiny model has three start entries and two transitions. A transition key combines the ids
  // of the from and to tags through make_transition_id.
  EXPECT_EQ(model.start.size(), 3u);
  EXPECT_FLOAT_EQ(model.start.at(id("Det")), 0.6f);
  EXPECT_FLOAT_EQ(model.emission.at("dog^^V-Pres"), 0.3f);
  EXPECT_FLOAT_EQ(model.transition.at(hmm::detail::make_transition_id(id("Det"), id("Nn-Sg"))),
                  0.9f);
  EXPECT_EQ(model.transition.size(), 2u);
  // The floor is expected at 1e-13 here, and also for the empty model of an unreadable file below.
  EXPECT_FLOAT_EQ(model.floor, 1e-13f);
}

TEST(HmmResourceTest, LinesAreReadAsFarAsTheyGo) {
  zentak_test::TempDir tmp;
  std::string const path = (tmp.path() / "lines.hmm").string();
  // The start row mixes a blank line, a line with no tab, a repeated key, a non-numeric value and
  // a value with trailing letters. Three entries result, so the blank and tab-less lines add
  // nothing while the rest keep or add a key.
  write_store(path, {{"start-hmm", "Det\t0.5\n\nno tab\nDet\t0.7\nNn-Sg\tabc\nV-Pres\t0.25xyz"},
                     {"emission-hmm", "a^^Det\t1e-2\n"},
                     {"transmission-hmm", "Det\t0.5\nDet\tNn-Sg\t0.75\n"}});
  hmm::Resource const model = hmm::load(path);
  EXPECT_EQ(model.start.size(), 3u);
  EXPECT_FLOAT_EQ(model.start.at(id("Det")), 0.5f);  // the first line of a key wins
  // "abc" yields 0 but still creates the Nn-Sg key.
  EXPECT_FLOAT_EQ(model.start.at(id("Nn-Sg")), 0.0f);
  // Only the numeric prefix of "0.25xyz" is read.
  EXPECT_FLOAT_EQ(model.start.at(id("V-Pres")), 0.25f);
  EXPECT_FLOAT_EQ(model.emission.at("a^^Det"), 0.01f);
  // The line without its second field separator is skipped.
  EXPECT_EQ(model.transition.size(), 1u);
}

TEST(HmmResourceTest, AMissingOrEmptyRowFailsTheLoad) {
  zentak_test::TempDir tmp;
  std::string const start = "Det\t1\n";
  std::string const emission = "a^^Det\t1\n";
  std::string const transition = "Det\tDet\t1\n";
  struct Case {
    std::vector<std::pair<std::string, std::string>> rows;
    char const* message;
  };
  // A row that is absent, or present but empty as in the third case, raises the message that names
  // that row.
  Case const cases[] = {
      {{{"emission-hmm", emission}, {"transmission-hmm", transition}},
       "Cannot find start resource in hmm file."},
      {{{"start-hmm", start}, {"transmission-hmm", transition}},
       "Cannot find emission resource in hmm file."},
      {{{"start-hmm", start}, {"emission-hmm", ""}, {"transmission-hmm", transition}},
       "Cannot find emission resource in hmm file."},
      {{{"start-hmm", start}, {"emission-hmm", emission}},
       "Cannot find transmission resource in hmm file."},
  };
  int n = 0;
  for (Case const& c : cases) {
    // Each case writes a fresh file, so no rows linger from an earlier case's store.
    std::string const path = (tmp.path() / ("broken" + std::to_string(n++) + ".hmm")).string();
    write_store(path, c.rows);
    try {
      hmm::load(path);
      // ADD_FAILURE rather than FAIL keeps the loop going through the remaining cases.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (qor::Exception const& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(HmmResourceTest, AnUnreadableFileGivesTheEmptyModelAndAWarning) {
  zentak_test::TempDir tmp;
  std::string const path = (tmp.path() / "text.hmm").string();
  // A plain text file is not a store. Load reports it by a single warning naming the path and
  // returns a model with empty maps and the default floor.
  std::ofstream(path) << "this is no database, but long enough to be taken for one by nobody\n";
  zentak_test::LogCapture log;
  hmm::Resource const model = hmm::load(path);
  EXPECT_TRUE(model.emission.empty());
  EXPECT_TRUE(model.start.empty());
  EXPECT_FLOAT_EQ(model.floor, 1e-13f);
  auto const warnings = log.texts(qor::wlog::kWarning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0], HasSubstr(path));
}

// A missing file reads as no model; a folder or FIFO at the name, or at
// the store's journal, is an error that names the file.
TEST(HmmResourceTest, OnlyAMissingFileIsNoModel) {
  zentak_test::TempDir tmp;
  std::string const path = (tmp.path() / "x.hmm").string();
  // With nothing at the path, load returns an empty model instead of throwing.
  EXPECT_TRUE(hmm::load(path).start.empty());
  struct Planted {
    char const* name;
    std::string at;
    bool folder;
  } const cases[] = {{"folder", path, true},
                     {"FIFO", path, false},
                     {"FIFO at the journal", path + "-journal", false}};
  for (Planted const& c : cases) {
    SCOPED_TRACE(c.name);
    // The path is cleared before each case. The journal case first writes a valid store, so load
    // gets past the main file and meets the FIFO at the journal name.
    std::filesystem::remove(path);
    if (c.at != path) write_store(path, {{"start-hmm", "Det\t1\n"}});
    if (c.folder) {
      std::filesystem::create_directory(c.at);
    } else {
      // The ASSERT stops the test if the FIFO cannot be made, since the expected error would then
      // not be exercised.
      ASSERT_EQ(::mkfifo(c.at.c_str(), 0600), 0);
    }
    try {
      hmm::load(path);
      ADD_FAILURE() << "no error";
    } catch (qor::Exception const& error) {
      // Only the prefix is fixed; the text after the colon is left unchecked.
      EXPECT_THAT(error.what(), HasSubstr("Cannot read the hmm file " + path + ": "));
    }
    // The planted folder or FIFO is removed so that the next case can plant its own.
    std::filesystem::remove(c.at);
  }
}

TEST(HmmResourceTest, ALanguageWhoseModelLacksARowCannotBeLoaded) {
  zentak_test::ScopedEnv root{"ZENTAK_ROOT", nullptr};
  zentak_test::TinyDapset tiny;
  // The broken store lacks the emission row, and the language file points its hmm entry at it.
  // Loading the language module therefore passes on the loader's exception unchanged.
  write_store(tiny.file("broken.hmm"), {{"start-hmm", "Det\t1\n"}, {"transmission-hmm", "Det\tDet\t1\n"}});
  std::ofstream(tiny.file("broken.language")) << R"({"morph_chain": [], "hmm": "broken.hmm"})";
  auto const engine = std::make_shared<qor::Engine>(tiny.options());
  try {
    engine->get_language_module("broken");
    ADD_FAILURE() << "no error";
  } catch (qor::Exception const& error) {
    EXPECT_STREQ(error.what(), "Cannot find emission resource in hmm file.");
  }
}

// The tinytag language carries an HMM model. The plain tiny language tested at the end of the file
// has none, so can_execute is false for it.
class HmmTaggerTest : public ::testing::Test {
 protected:
  qor::Blackboard& blackboard() { return document_.blackboard(); }

  zentak_test::TinyDocument document_{"tinytag"};
};

TEST_F(HmmTaggerTest, TheModelChoosesOnePartOfSpeechPerToken) {
  ASSERT_TRUE(hmm::can_execute(blackboard()));
  // The dog token offers two readings for the model to choose between; xyz offers none.
  qor::Sentence* sentence =
      add_read_sentence(blackboard(), {{"the", {"Det"}}, {"dog", {"V-Pres", "Nn-Sg"}}, {"xyz", {}}});
  // A token without readings at a chain start gets none.
  qor::Sentence* bare_start = add_read_sentence(blackboard(), {{"xyz", {}}}, 20);
  // execute tags every sentence on the blackboard, including both sentences added above.
  EXPECT_TRUE(hmm::execute(blackboard()));
  auto const tokens = tokens_of(*sentence);
  EXPECT_THAT(parts_of_speech(*tokens[0]), ElementsAre("Det"));
  EXPECT_THAT(parts_of_speech(*tokens[1]), ElementsAre("Nn-Sg"));
  // A token with no readings that follows tagged tokens receives a new Nn-Std reading whose stem
  // is the token's own text.
  EXPECT_THAT(parts_of_speech(*tokens[2]), ElementsAre("Nn-Std"));
  EXPECT_EQ(tokens[2]->morph_data.front().stem, "xyz");
  EXPECT_TRUE(tokens_of(*bare_start)[0]->morph_data.empty());
}

TEST_F(HmmTaggerTest, ReadingsOfTheChosenPartOfSpeechAndOneStemMerge) {
  qor::Sentence* sentence = add_read_sentence(blackboard(), {{"the", {"Det"}}, {"dog", {}}});
  qor::Token& dog = *tokens_of(*sentence)[1];
  // These are three Nn-Sg readings with stem dog or dogge plus one V-Pres reading. The model picks
  // Nn-Sg and drops V-Pres; the two dog readings merge and dogge stays separate.
  dog.morph_data.emplace_back("Nn-Sg", "dog", 0.3).features = {"Sg", "x"};
  dog.morph_data.emplace_back("V-Pres", "dog", 0.3);
  dog.morph_data.emplace_back("Nn-Sg", "dog", 0.3).features = {"x", "Gen"};
  dog.morph_data.emplace_back("Nn-Sg", "dogge", 0.3).features = {"Old"};
  hmm::sentence(blackboard(), *sentence);
  ASSERT_EQ(dog.morph_data.size(), 2u);
  EXPECT_EQ(dog.morph_data.front().stem, "dog");
  // Merged features keep first-seen order and drop the repeated x: {Sg, x} then {x, Gen} gives Sg,
  // x, Gen.
  EXPECT_THAT(dog.morph_data.front().features, ElementsAre("Sg", "x", "Gen"));
  EXPECT_EQ(dog.morph_data.back().stem, "dogge");
}

TEST_F(HmmTaggerTest, ChainsEndAtFiftyTokens) {
  // "zzz" has no emission of its own: its start probability (Det 0.6 over
  // V-Pres 0.2) decides, not the transition from the "the" before it
  // (Det Det unknown, Det V-Pres 0.1).
  std::vector<ReadToken> tokens(60, {"the", {"Det"}});
  // Index 50 is the 51st token, so it opens the second chain of 50 tokens.
  tokens[50] = {"zzz", {"Det", "V-Pres"}};
  qor::Sentence* sentence = add_read_sentence(blackboard(), tokens);
  hmm::execute(blackboard());
  EXPECT_THAT(parts_of_speech(*tokens_of(*sentence)[50]), ElementsAre("Det"));

  // The same token inside a chain follows the transition.
  std::vector<ReadToken> short_chain(10, {"the", {"Det"}});
  short_chain[5] = {"zzz", {"Det", "V-Pres"}};
  // hmm::sentence tags only this sentence. At index 5 the preceding Det leads through the Det
  // V-Pres transition.
  qor::Sentence* other = add_read_sentence(blackboard(), short_chain, 500);
  hmm::sentence(blackboard(), *other);
  EXPECT_THAT(parts_of_speech(*tokens_of(*other)[5]), ElementsAre("V-Pres"));
}

TEST_F(HmmTaggerTest, LongChainsOfSmallProbabilitiesDecodeToThePlantedTags) {
  // 45 tokens, each read as Nn-Sg or V-Pres; every probability is near
  // 1e-3 and the planted tag's emission is twice the other's. Products of
  // floats would reach zero after a few tokens and tie everywhere.
  hmm::Resource model;
  char const* const tags[] = {"Nn-Sg", "V-Pres"};
  std::vector<ReadToken> tokens;
  std::vector<std::string> planted;
  // The planted tag follows (i*7 + i/3) % 2. For example, i = 0 gives Nn-Sg, i = 1 gives V-Pres,
  // and i = 3 gives (21 + 1) % 2 = 0, Nn-Sg, so neither tag runs unbroken.
  for (int i = 0; i < 45; ++i) {
    std::string const word = "w" + std::to_string(i);
    int const tag = (i * 7 + i / 3) % 2;
    planted.push_back(tags[tag]);
    model.emission[word + "^^" + tags[tag]] = 2e-3f;
    model.emission[word + "^^" + tags[1 - tag]] = 1e-3f;
    tokens.push_back({word, {"Nn-Sg", "V-Pres"}});
  }
  // Equal start and transition probabilities leave the emissions alone to decide. Each step
  // multiplies by about 1.1e-3 times 2e-3, roughly 2.2e-6, so seven steps already fall below
  // 1e-39.
  for (char const* from : tags) {
    model.start[id(from)] = 1e-3f;
    for (char const* to : tags) {
      model.transition[hmm::detail::make_transition_id(id(from), id(to))] = 1.1e-3f;
    }
  }
  qor::Sentence* sentence = add_read_sentence(blackboard(), tokens);
  // The lattice takes the model by pointer and the tokens in sentence order. Once decoded, it
  // leaves each token a single reading and is itself empty.
  hmm::detail::CalculatePermutation lattice(&model);
  for (qor::Token* token : tokens_of(*sentence)) lattice.add_token(token);
  lattice.apply_viterbi_algo();
  EXPECT_EQ(lattice.size(), 0u);
  std::vector<std::string> decoded;
  for (qor::Token* token : tokens_of(*sentence)) {
    ASSERT_EQ(token->morph_data.size(), 1u);
    decoded.push_back(token->morph_data.front().pos);
  }
  EXPECT_EQ(decoded, planted);
}

TEST_F(HmmTaggerTest, PrintShowsTheLattice) {
  qor::Sentence* sentence = add_read_sentence(blackboard(), {{"the", {"Det"}}});
  // print writes the lattice to stdout: a header, then each token with its candidate tags, then
  // one line per candidate with its id, tag and score.
  hmm::detail::CalculatePermutation lattice(&blackboard().language_module->data->hmm);
  lattice.add_token(tokens_of(*sentence)[0]);
  ::testing::internal::CaptureStdout();
  hmm::detail::print(lattice);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[HMM][RESULTS]\n  the [Det,]\n   -- posid=0x0:Det:0.54\n");
}

TEST(HmmTaggerWithoutModelTest, ALanguageWithoutModelIsNotTagged) {
  zentak_test::TinyDocument document("tiny");
  EXPECT_FALSE(hmm::can_execute(document.blackboard()));
}

}  // namespace
