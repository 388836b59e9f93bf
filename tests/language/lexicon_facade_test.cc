/*
 * Tests LexiconFacade, which pairs a transducer network with a name and an attribute string. It is
 * built either from a network in memory or from a row of a store. input() takes its stream type
 * from the attributes. up() works in two forms: over a byte range it returns every prefix match
 * with its end offset, and over a whole string only the analyses of the full text. A thread test
 * checks that one facade gives the same answers to concurrent lookups.
 */
#include "language/lexicon_facade.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "afst/lexicon_source.h"
#include "afst/store.h"
#include "foundation/exception.h"
#include "support/temp_dir.h"

namespace {

using qor::core::LexiconFacade;
using ::testing::ElementsAre;
using Matches = std::vector<std::pair<std::int32_t, std::string>>;

namespace store = qor::afst::serialization;

// The sample lexicon (haus, maus, new, new york, numbers).
std::shared_ptr<fst::StdVectorFst> sample_network() {
  // The source path reaches the test as a macro set by the build.
  std::ifstream lines(ZENTAK_SAMPLE_LEXICON_SOURCE);
  return qor::afst::build_lexicon(lines);
}

// Offsets are byte counts from the start of the text: "new" ends at 3, "new york" at 8.
Matches prefixes(LexiconFacade const& lexicon, std::string const& text) {
  return lexicon.up(text.data(), text.data() + text.size());
}

TEST(LexiconFacadeTest, InputStreamIsTheFirstInputAttribute) {
  struct Case {
    std::string attributes;
    qor::text_stream_type input;
  };
  // With no input attribute the stream is literal, and lemma maps to stem like stem itself.
  // Unknown or differently cased values give no_stream, and only the first input attribute counts.
  std::vector<Case> const cases = {
      {"", qor::literal},
      {"source=a.zek", qor::literal},
      {"input=stem", qor::stem},
      {"input=lemma", qor::stem},
      {"a=b;input=canonical", qor::canonical},
      {"input=x", qor::no_stream},
      {"input=Stem", qor::no_stream},
      {"input=normalized_literal;input=literal", qor::normalized_literal},
  };
  auto const network = sample_network();
  for (auto const& c : cases) {
    LexiconFacade const lexicon(network, "entities_literal", c.attributes);
    EXPECT_EQ(lexicon.input(), c.input) << c.attributes;
  }
  // Attributes split at semicolons and each pair at its first equals sign, so x=1=2 becomes x with
  // value 1=2. network() hands back the same shared pointer.
  LexiconFacade const lexicon(network, "", "input=stem;x=1=2");
  EXPECT_EQ(lexicon.network(), network);
  EXPECT_EQ(lexicon.attributes(),
            (qor::AttributeList{{"input", "stem"}, {"x", "1=2"}}));
}

TEST(LexiconFacadeTest, RangeFormGivesEveryPrefixMatchStringFormTheWholeText) {
  LexiconFacade const lexicon(sample_network(), "", "");
  EXPECT_THAT(prefixes(lexicon, "new york city"),
              ElementsAre(Matches::value_type(3, "new+Adj"),
                          Matches::value_type(8, "new york+Prop")));
  // The entry new is not reported inside newer, and empty text matches nothing.
  EXPECT_THAT(prefixes(lexicon, "newer"), ElementsAre());
  EXPECT_THAT(prefixes(lexicon, ""), ElementsAre());

  EXPECT_THAT(lexicon.up(std::string("new york")), ElementsAre("new york+Prop"));
  EXPECT_THAT(lexicon.up(std::string("haus")), ElementsAre("haus+Adj", "haus+Nn", "haus+Verb"));
  // The string form needs the whole text to be an entry, so a longer text gives nothing even
  // though it starts with one.
  EXPECT_THAT(lexicon.up(std::string("new york city")), ElementsAre());
  EXPECT_THAT(lexicon.up(std::string("2024")), ElementsAre("2024+Num"));
}

// The store file that the build wrote with the lexicon tool holds the sample
// lexicon under "entities_lemma" with the attributes "input=lemma".
class LexiconFacadeStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store is copied so that the rows the tests write go to a temporary file, not to the one
    // the build made.
    std::filesystem::copy_file(ZENTAK_SAMPLE_LEXICON_STORE, file_);
    db_ = store::open_file(file_);
  }

  void expect_unreadable(std::string const& key) {
    try {
      LexiconFacade lexicon(db_, key);
      ADD_FAILURE() << key << " was read";
    } catch (qor::Exception const& error) {
      EXPECT_STREQ(error.what(), "Could not read data from stream.") << key;
    }
  }

  zentak_test::TempDir dir_;
  std::string const file_ = dir_.file("lexicons.dom");
  std::shared_ptr<sqlite3> db_;
};

TEST_F(LexiconFacadeStoreTest, ReadsTheNetworkAndAttributesOfARow) {
  LexiconFacade const lexicon(db_, "entities_lemma");
  EXPECT_EQ(lexicon.input(), qor::stem);
  EXPECT_THAT(prefixes(lexicon, "new york city"),
              ElementsAre(Matches::value_type(3, "new+Adj"),
                          Matches::value_type(8, "new york+Prop")));
  EXPECT_THAT(lexicon.up(std::string("maus")), ElementsAre("maus+Nn"));
}

TEST_F(LexiconFacadeStoreTest, MissingRowOrDamagedBlobCannotBeRead) {
  // The blob is over 100 bytes, so cutting it in half leaves a real truncation.
  auto const row = store::get_binary_data(db_.get(), "entities_lemma");
  ASSERT_GT(row.second.size(), 100u);
  std::string const junk = "not a transducer";
  store::store_binary_data(db_.get(), "junk", "input=stem", junk.data(), junk.size());
  store::store_binary_data(db_.get(), "empty", "input=stem", nullptr, 0);
  store::store_binary_data(db_.get(), "truncated", "input=stem", row.second.data(),
                           row.second.size() / 2);
  // A missing row and junk, empty or truncated blobs all fail with the same message.
  for (char const* key : {"entities_literal", "junk", "empty", "truncated"}) {
    expect_unreadable(key);
  }
}

// Domains cached by the engine share their facades between documents on
// different threads.
TEST(LexiconFacadeThreadsTest, ConcurrentLookupsOnOneFacadeGiveEveryThreadTheSameAnswers) {
  std::vector<std::string> lines;
  std::vector<std::string> words;
  for (int i = 0; i < 300; ++i) {
    // 7919 mod 1000 is 919, which shares no factor with 1000, so the 300 values of i give 300
    // distinct words. Every third word also gets a two-word "w x" entry tagged Prop.
    std::string const word = "w" + std::to_string(i * 7919 % 1000);
    words.push_back(word);
    lines.push_back(word + ":" + word + "[+Nn]");
    if (i % 3 == 0) lines.push_back(word + " x:" + word + " x[+Prop]");
  }
  words.push_back("unknown");
  LexiconFacade const lexicon(qor::afst::build_lexicon(lines), "", "");
  // The expected answers are taken on this thread before any other thread starts.
  std::vector<std::vector<std::string>> whole;
  std::vector<Matches> prefix;
  for (auto const& word : words) {
    whole.push_back(lexicon.up(word));
    prefix.push_back(prefixes(lexicon, word + " x y"));
  }

  constexpr int kThreads = 6;
  // Each thread checks in and spins until all have, so the lookups overlap instead of one thread
  // finishing before the next begins.
  std::atomic<int> waiting{kThreads};
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      --waiting;
      while (waiting.load() > 0) std::this_thread::yield();
      for (int round = 0; round < 40; ++round) {
        for (std::size_t i = 0; i < words.size(); ++i) {
          // Thread t steps through the words with stride t + 1, offset by round, so the threads
          // visit the words in different orders.
          std::size_t const w = (i * (t + 1) + round) % words.size();
          if (lexicon.up(words[w]) != whole[w]) ++mismatches[t];
          if (prefixes(lexicon, words[w] + " x y") != prefix[w]) ++mismatches[t];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_THAT(mismatches, ::testing::Each(0));
  EXPECT_THAT(whole.front(), ElementsAre("w0+Nn"));
  // w0 is one of the words with a "w0 x" entry, so "w0 x y" matches at 2 and 4. The last word,
  // unknown, matches nothing.
  EXPECT_THAT(prefix.front(), ElementsAre(Matches::value_type(2, "w0+Nn"),
                                          Matches::value_type(4, "w0 x+Prop")));
  EXPECT_THAT(whole.back(), ElementsAre());
}

}  // namespace
