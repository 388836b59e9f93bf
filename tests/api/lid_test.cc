/*
 * Tests qor::Lid language identification on an engine built from a small test data set. It checks
 * the results for English, German, empty and invalid UTF-8 input, and names versus codes. It also
 * checks the construction failures, and that eight threads, each with its own Lid on one shared
 * engine, match a single-threaded run. The fixture builds the engine from TinyDapset's options, so
 * every Lid here reads the model that data set provides.
 */
#include "api/lid.h"

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "foundation/options.h"
#include "support/log_capture.h"
#include "support/tiny_dapset.h"

namespace {

std::string const kEnglish = "the dog is here and the cat is there";
std::string const kGerman = "der Hund ist hier und die Katze ist da";

// Parses a JSON text into API options; the tests pass an empty text for the defaults.
std::shared_ptr<qor::IOptions> options(char const* json) {
  return qor::convert_string_to_api_options(json);
}

class LidTest : public ::testing::Test {
 protected:
  zentak_test::TinyDapset tiny_;
  std::shared_ptr<qor::Engine> engine_ = std::make_shared<qor::Engine>(tiny_.options());
};

TEST_F(LidTest, IdentifiesThroughTheEnginesModel) {
  qor::Lid const lid(engine_.get(), options(""));
  EXPECT_EQ(lid.lid(kEnglish.data(), kEnglish.size()), "english");
  EXPECT_EQ(lid.lid(kGerman.data(), kGerman.size()), "german");
  // An empty text gets english, the default language, rather than an error.
  EXPECT_EQ(lid.lid("", 0), "english");
  EXPECT_EQ(lid.lid("\xFF", 1), "invalid utf8");
  std::string const text = kEnglish + "\n\n" + kGerman;
  // kEnglish is 36 bytes, so with the two newlines the first section runs from 0 to 38. kGerman's
  // 38 bytes then fill 38 to 76.
  EXPECT_EQ(lid.language_sections(text.data(), text.size()),
            R"([{"begin_offset":0,"end_offset":38,"language":"english"},)"
            R"({"begin_offset":38,"end_offset":76,"language":"german"}])");

  // Setting long_names to false makes lid return language codes instead of names.
  qor::Lid const codes(engine_.get(), options(R"({"long_names":"false"})"));
  EXPECT_EQ(codes.lid(kGerman.data(), kGerman.size()), "DE");
  // A Lid is itself a qor_object handle and starts with one reference.
  qor_object const* handle = &codes;
  EXPECT_EQ(handle->reference_count, 1);
}

TEST_F(LidTest, FailuresOfConstruction) {
  try {
    // EN, the default language, is not in the set DE,FR, so construction throws.
    qor::Lid(engine_.get(), options(R"({"language_codes":"DE,FR"})"));
    ADD_FAILURE() << "an invalid default language was accepted";
  } catch (qor::Exception const& e) {
    EXPECT_STREQ(e.what(), "Invalid default_language option, or is not in the default set: [EN]");
  }
  try {
    qor::Lid(nullptr, options(""));
    ADD_FAILURE() << "a null engine was accepted";
  } catch (qor::FatalException const& e) {
    EXPECT_STREQ(e.what(), "Lid engine not initialized.");
  }
}

TEST_F(LidTest, EngineWithoutModelFailsTheStore) {
  // The fixture's engine_ already exists; only the engine made after the model file is removed is
  // without it.
  std::filesystem::remove(tiny_.file("lid.fst"));
  auto const engine = std::make_shared<qor::Engine>(tiny_.options());
  try {
    qor::Lid(engine.get(), options(""));
    ADD_FAILURE() << "a store was made without a model";
  } catch (qor::Exception const& e) {
    EXPECT_STREQ(e.what(), "Could not load language identification data. [lid.fst]");
  }
}

TEST_F(LidTest, ThreadsWithAHandleEachMatchOneThread) {
  std::vector<std::string> texts = {kEnglish, kGerman, "", "\xE4\xB8\xAD\xE6\x96\x87",
                                    "le chat est la", "the \xFF", kEnglish + "\n\n" + kGerman};
  std::string long_text;
  // The 300 alternating pieces make a 2400-byte text that mixes English and German words.
  for (int i = 0; i < 300; ++i) long_text += i % 2 == 0 ? "the der " : "und ist ";
  texts.push_back(long_text);
  auto const expected_of = [&](qor::Lid const& lid) {
    std::vector<std::string> results;
    for (std::string const& text : texts) {
      results.push_back(lid.lid(text.data(), text.size()));
      results.push_back(lid.language_sections(text.data(), text.size()));
    }
    return results;
  };

  zentak_test::LogCapture const log;
  // Each thread creates its own Lid on the shared engine, so creation also runs concurrently.
  std::vector<std::unique_ptr<qor::Lid>> handles(8);
  std::vector<std::vector<std::string>> results(handles.size());
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < handles.size(); ++t) {
    threads.emplace_back([&, t] {
      handles[t] = std::make_unique<qor::Lid>(engine_.get(), options(""));
      // Twenty rounds keep the threads using the model at the same time; only the last round's
      // results are kept.
      for (int round = 0; round < 20; ++round) results[t] = expected_of(*handles[t]);
    });
  }
  for (std::thread& thread : threads) thread.join();

  // The reference results come from a ninth handle, made after the threads have joined.
  qor::Lid const single(engine_.get(), options(""));
  std::vector<std::string> const expected = expected_of(single);
  for (auto const& result : results) EXPECT_EQ(result, expected);
  // One load for all nine handles: the first candidate is read once.
  EXPECT_EQ(log.texts(qor::wlog::kDebug).size(), 1u);
}

}  // namespace
