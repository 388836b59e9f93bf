/*
 * Checks qor::encode_stream and qor::clear_encoded_stream against small encoder networks built
 * with the domfix helpers. Each test builds a document with DocBuilder and may add readings,
 * properties or concepts to it. It then wraps a network and a concept-name map in a DomainFacade
 * through domain(), runs the encoder over the document's blackboard, and compares the ids left on
 * tokens, sentences and concepts. The table of cases covers how single paths match tokens. Later
 * tests cover sentence gathering, clearing and re-encoding, a facade with no network, cyclic and
 * heavily branching networks, a label the symbol table lacks, and threads sharing one facade.
 */
#include "domain/encode_stream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "afst/arc_matcher.h"
#include "domain/domain_facade.h"
#include "foundation/pos_table.h"
#include "support/domfix/doc_builder.h"
#include "support/domfix/encoder.h"
#include "support/domfix/net_text.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Ids = std::vector<std::uint32_t>;

using domfix::code_point;
using domfix::marker;

// Builds a facade named "test". A null encoder leaves facade->encoder unset, so only the concept
// map takes part, which WithoutAnEncoderOnlyConceptsAreEncoded relies on.
std::shared_ptr<qor::DomainFacade> domain(std::shared_ptr<fst::StdVectorFst> encoder,
                                          std::map<std::string, std::uint32_t> concepts = {}) {
  auto facade = std::make_shared<qor::DomainFacade>("test");
  if (encoder != nullptr) facade->encoder = std::make_unique<qor::EncoderFacade>(encoder);
  facade->concept_names = std::move(concepts);
  return facade;
}

// Compiles all the paths into one network with domfix::encoder_network and wraps it with an empty
// concept map.
std::shared_ptr<qor::DomainFacade> domain(std::vector<domfix::EncoderPath> const& paths) {
  return domain(domfix::encoder_network(paths));
}

// A path given as symbol strings, for cases that spell their symbols out with marker() and
// code_point() instead of the named fields of EncoderPath.
domfix::EncoderPath raw(std::vector<std::string> symbols) {
  domfix::EncoderPath path;
  path.raw = std::move(symbols);
  return path;
}

// Copies encoded_ids of every token in document order, empty lists included, so one comparison
// covers the whole document.
std::vector<Ids> token_ids(domfix::DocBuilder& doc) {
  std::vector<Ids> out;
  for (std::size_t i = 0; i < doc.token_count(); ++i) out.push_back(doc.token(i)->encoded_ids);
  return out;
}

// The class code of a part of speech the table knows, as U+EF08 carries it.
std::uint16_t pos_class(char const* root) {
  // The shift keeps only the upper 16 bits of the table's root id; for example, a root id of
  // 0x00050003 would give class 5.
  return static_cast<std::uint16_t>(qor::language::pos_table::get_root_pos_id(root) >> 16);
}

// One row of the table below. The paths make the network and text makes the document. analyse may
// be null; when set, it adds readings or properties before encoding. expected holds one id list
// for each token, in token order.
struct EncodingCase {
  char const* name;
  std::vector<domfix::EncoderPath> paths;
  char const* text;
  std::function<void(domfix::DocBuilder&)> analyse;
  std::vector<Ids> expected;  // per token
};

// A path that yields id for a token equal to text. The first case shows "New" taking it while
// "Newt" does not, so a prefix is not enough.
domfix::EncoderPath literal(char const* text, std::uint32_t id) {
  domfix::EncoderPath path;
  path.literal = text;
  path.id = id;
  return path;
}

// Each path below serves one case and sets only some fields. be has only a stem, and the "two
// readings" case shows it matching readings with different parts of speech.
TEST(EncodeStreamTest, TokensGetTheIdsOfThePathsTheyTake) {
  domfix::EncoderPath be;
  be.stem = "be";
  be.id = 5;
  domfix::EncoderPath nn_text;
  nn_text.pos = "Nn";  // written as text: U+EF03 N n U+EF07
  nn_text.id = 8;
  domfix::EncoderPath nn;
  nn.pos_class = pos_class("Nn");
  nn.id = 9;
  domfix::EncoderPath nf;
  nf.properties = {"nf"};
  nf.id = 7;
  domfix::EncoderPath length;
  length.min_length = 3;
  length.max_length = 5;
  length.id = 2;
  // Only min_length is set, and the exact-length case shows that only tokens of exactly that many
  // bytes match: "ab" matches, "abc" does not.
  domfix::EncoderPath exact_length;
  exact_length.min_length = 2;
  exact_length.id = 4;
  domfix::EncoderPath be_verb;  // stem and part of speech of one reading
  be_verb.stem = "be";
  be_verb.pos = "V-Inf";
  be_verb.id = 3;
  domfix::EncoderPath heads;
  heads.h_value = "haus";
  heads.id = 11;
  domfix::EncoderPath parts;
  parts.c_values = {"haus"};
  parts.id = 12;

  // Lengths count bytes, not characters. "a" has 1 byte and "abcdef" 6, both outside 3 to 5. "abc"
  // has 3, and "éé", two UTF-8 characters of two bytes each, has 4, so both take id 2. In "two
  // readings of one stem", id 5 appears once per matching reading.
  std::vector<EncodingCase> const cases = {
      {"literal", {literal("New", 1)}, "New Newt", nullptr, {{1}, {}}},
      {"literal before a hyphen",
       {raw({marker(1), "N", "e", "w", marker(0) + "1"})},
       "New-York Newt",
       nullptr,
       {{1}, {}}},
      {"two readings of one stem",
       {be},
       "is",
       [](domfix::DocBuilder& d) { d.reading(0, "be+V-Pres").reading(0, "be+Aux"); },
       {{5, 5}}},
      {"part of speech up to its hyphen",
       {nn_text},
       "dog cat",
       [](domfix::DocBuilder& d) { d.reading(0, "dog+Nn-Std").reading(1, "cat+Nnx"); },
       {{8}, {}}},
      {"part-of-speech class",
       {nn},
       "dog run",
       [](domfix::DocBuilder& d) { d.reading(0, "dog+Nn").reading(1, "run+V-Inf"); },
       {{9}, {}}},
      {"property or reading feature",
       {nf},
       "xq yq zq",
       [](domfix::DocBuilder& d) {
         // Token 0 carries nf as a token property and token 1 as a feature of its reading, so both
         // get 7. zq's reading lacks nf and gets nothing.
         d.property(0, "nf").reading(1, "yq+Nn+nf").reading(2, "zq+Nn");
       },
       {{7}, {7}, {}}},
      {"length in bytes", {length}, "a abc abcdef \xC3\xA9\xC3\xA9", nullptr, {{}, {2}, {}, {2}}},
      {"exact length", {exact_length}, "a ab abc", nullptr, {{}, {4}, {}}},
      {"the reading stays current",
       {be_verb},
       "be",
       [](domfix::DocBuilder& d) { d.reading(0, "be+V-Inf").reading(0, "be+Nn"); },
       {{3}}},
      {"head and parts of compounds",
       {heads, parts},
       "Haustür Tür",
       [](domfix::DocBuilder& d) {
         d.reading(0, "haustür+Nn");
         // The components go on the reading just added. The token gets 11 from heads, then 12 from
         // parts, while Tür, whose reading has no components, gets nothing.
         d.token(0)->morph_data.back().components = {qor::MorphData("Nn", "tür", 0),
                                                     qor::MorphData("Nn", "haus", 0)};
         d.reading(1, "tür+Nn");
       },
       {{11, 12}, {}}},
      {"any character and classes",
       {raw({marker(1), "??", ":upper:", marker(7), marker(0) + "6"})},
       "aB ab aBc",
       nullptr,
       {{6}, {}, {}}},
      {"a number that is none",
       {raw({marker(9) + code_point(1), marker(0) + "1x"})},
       "a",
       nullptr,
       {{0}}},
  };
  // Every case builds a fresh document and facade, so no ids carry over between cases. In the last
  // two cases, "aB" takes 6 while "ab" and "aBc" take nothing, and the id text "1x" leaves id 0 on
  // the token.
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    domfix::DocBuilder doc(c.text);
    if (c.analyse) c.analyse(doc);
    // encode_stream writes each token's encoded_ids in place. Readings and properties must already
    // be on the document, since the paths read them.
    qor::encode_stream(doc.blackboard(), domain(c.paths));
    EXPECT_EQ(token_ids(doc), c.expected);
  }
}

TEST(EncodeStreamTest, SentencesGatherTheIdsOfTheirTokensAndConcepts) {
  // The newline splits two sentences: New York, then Old New. City covers tokens 0 to 1 and Town
  // covers tokens 2 to 3.
  domfix::DocBuilder doc("New York\nOld New");
  qor::Concept* city = doc.concept("City", 0, 1);
  qor::Concept* town = doc.concept("Town", 2, 3);
  city->push(99);  // encoded by an earlier domain
  // City and Sentence are in the map and Town is not. The token paths give New id 1 and York id 2.
  auto const facade = domain(domfix::encoder_network({literal("New", 1), literal("York", 2)}),
                             {{"City", 4}, {"Sentence", 6}});
  qor::encode_stream(doc.blackboard(), facade);

  // Token ids enter the sentence with 0x10000000 set and concept ids with 0x20000000 set: New 1
  // gives 0x10000001, City 4 gives 0x20000004 and the Sentence concept 6 gives 0x20000006. The
  // earlier id 99 does not appear.
  EXPECT_THAT(doc.sentence(0)->encoded_ids,
              ElementsAre(0x10000001u, 0x10000002u, 0x20000004u, 0x20000006u));
  // New appears once as 0x10000001. Old has no id, and Town, absent from the map, adds nothing but
  // leaves encoded_id at 0.
  EXPECT_THAT(doc.sentence(1)->encoded_ids, ElementsAre(0x10000001u, 0x20000006u));
  EXPECT_TRUE(doc.sentence(0)->changed);
  EXPECT_TRUE(doc.sentence(1)->changed);
  EXPECT_EQ(city->encoded_id, 4u);
  EXPECT_EQ(town->encoded_id, 0u) << "a uri that is not in the map";
  EXPECT_THAT(token_ids(doc), ElementsAre(Ids{1}, Ids{2}, Ids{}, Ids{1}));

  // Clearing empties encoded_ids and extra_encoded_ids of each sentence and the ids of every
  // token, and sets City's encoded_id back to 0.
  qor::clear_encoded_stream(doc.blackboard());
  for (std::size_t s = 0; s < 2; ++s) {
    EXPECT_THAT(doc.sentence(s)->encoded_ids, IsEmpty());
    EXPECT_THAT(doc.sentence(s)->extra_encoded_ids, IsEmpty());
  }
  EXPECT_THAT(token_ids(doc), ElementsAre(Ids{}, Ids{}, Ids{}, Ids{}));
  EXPECT_EQ(city->encoded_id, 0u);

  // Encoding again gives the same ids once, not twice.
  qor::encode_stream(doc.blackboard(), facade);
  qor::encode_stream(doc.blackboard(), facade);
  EXPECT_THAT(token_ids(doc), ElementsAre(Ids{1}, Ids{2}, Ids{}, Ids{1}));
}

TEST(EncodeStreamTest, WithoutAnEncoderOnlyConceptsAreEncoded) {
  domfix::DocBuilder doc("New York");
  qor::Concept* city = doc.concept("City", 0, 1);
  // There is no encoder, so tokens stay empty. City still takes 4 from the map, and the sentence
  // holds only 0x20000004, since Sentence is not in this map.
  qor::encode_stream(doc.blackboard(), domain(nullptr, {{"City", 4}}));
  EXPECT_EQ(city->encoded_id, 4u);
  EXPECT_THAT(token_ids(doc), ElementsAre(Ids{}, Ids{}));
  EXPECT_THAT(doc.sentence(0)->encoded_ids, ElementsAre(0x20000004u));

  // A domain file without a "token_encoder" row has a facade without network.
  auto facade = domain(nullptr, {});
  // Over a facade whose network is null, encode_stream returns normally and gives no token an id.
  facade->encoder = std::make_unique<qor::EncoderFacade>(nullptr);
  qor::encode_stream(doc.blackboard(), facade);
  EXPECT_THAT(token_ids(doc), ElementsAre(Ids{}, Ids{}));
}

TEST(EncodeStreamTest, CyclesOfArcsThatReadNothingEnd) {
  // Each label is written as sym: followed by its symbol, in the line format domfix::network
  // reads: source state, target state, label, and a final state line.
  std::string const ef09 = "sym:" + marker(9) + code_point(3);
  std::string const ef01 = "sym:" + marker(1);
  std::string const ef00 = "sym:" + marker(0);
  // A length arc back to its own state; and a loop that starts the literal
  // again after reading it through.
  auto const encoder = domfix::network("0 0 " + ef09 + "\n0 1 " + ef01 + "\n1 2 sym:N\n" +
                                       "2 3 sym:e\n3 0 sym:w\n0 4 " + ef00 + "2\nfinal 4");
  // Both tokens end with exactly one id 2. Neither the self-loop on state 0 nor the loop through
  // states 1, 2 and 3 back to 0 makes the walk repeat the id or run on.
  domfix::DocBuilder doc("New Ne");
  qor::encode_stream(doc.blackboard(), domain(encoder));
  EXPECT_THAT(token_ids(doc), ElementsAre(Ids{2}, Ids{2}));
}

TEST(EncodeStreamTest, BranchingArcsThatReadNothingStopAtTheStepCap) {
  // A chain of `levels` states, each left by two length arcs to the next:
  // 2^levels paths to the id, each of which the token takes.
  auto const chain = [](int levels) {
    // Each level gets the same length arc twice, so the number of paths doubles per level: 3
    // levels give 8 paths and 20 give 1048576.
    std::string const ef09 = "sym:" + marker(9) + code_point(1) + code_point(100);
    std::string text;
    for (int level = 0; level < levels; ++level) {
      std::string const arc =
          std::to_string(level) + " " + std::to_string(level + 1) + " " + ef09 + "\n";
      text += arc + arc;
    }
    // After the last level, one arc to state levels + 1 yields id 2, and that state is final.
    return domfix::network(text + std::to_string(levels) + " " + std::to_string(levels + 1) +
                           " sym:" + marker(0) + "2\nfinal " + std::to_string(levels + 1));
  };
  domfix::DocBuilder few("New");
  qor::encode_stream(few.blackboard(), domain(chain(3)));
  // Each of the eight paths adds its own copy, so the token holds id 2 eight times.
  EXPECT_EQ(few.token(0)->encoded_ids, Ids(8, 2));

  // 2^20 paths take far more steps than the cap: the walk keeps the ids of
  // the paths it finished.
  domfix::DocBuilder many("New");
  qor::encode_stream(many.blackboard(), domain(chain(20)));
  Ids const& ids = many.token(0)->encoded_ids;
  EXPECT_FALSE(ids.empty());
  // The walk stops at qor::afst::kWholeWordMaxSteps and keeps what finished paths gave before the
  // cap. That is at least one id, fewer ids than the cap, and each of them is 2.
  EXPECT_LT(ids.size(), std::size_t{qor::afst::kWholeWordMaxSteps});
  EXPECT_EQ(ids, Ids(ids.size(), 2));
  // The sentence gathers id 2 once, however many copies the token holds.
  EXPECT_THAT(many.sentence(0)->encoded_ids, ElementsAre(0x10000002u));
}

TEST(EncodeStreamTest, ALabelWithoutSymbolStopsTheEncoding) {
  // The label is a bare number with no sym: entry. encode_stream throws std::out_of_range for it
  // instead of skipping the arc.
  auto const encoder = domfix::network("0 1 0x77\nfinal 1");
  domfix::DocBuilder doc("New");
  EXPECT_THROW(qor::encode_stream(doc.blackboard(), domain(encoder)), std::out_of_range);
}

// Documents share a domain, whose prepared network is made by the first
// one to need it.
TEST(EncodeStreamThreadsTest, DocumentsEncodeInParallel) {
  // One facade is shared by every thread, while each thread encodes its own document.
  auto const facade = domain({literal("New", 1), literal("York", 2)});
  constexpr int kDocuments = 4;
  std::vector<std::unique_ptr<domfix::DocBuilder>> docs;
  for (int i = 0; i < kDocuments; ++i) docs.push_back(std::make_unique<domfix::DocBuilder>("New York"));
  std::vector<std::thread> threads;
  for (auto& doc : docs) {
    threads.emplace_back([&facade, &doc] {
      // Twenty rounds per document, so the threads' first uses of the shared facade overlap.
      for (int round = 0; round < 20; ++round) qor::encode_stream(doc->blackboard(), facade);
    });
  }
  for (auto& thread : threads) thread.join();
  // After 20 runs each document still holds one id per token, as after a single run.
  for (auto& doc : docs) EXPECT_THAT(token_ids(*doc), ElementsAre(Ids{1}, Ids{2}));
}

}  // namespace
