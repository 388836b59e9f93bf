/*
 * Checks the engine's transducer cache and its language identifier lookup. get_afst, called under
 * the engine's mutex, hands back one shared AFst per file name while the file's time stamp stays
 * the same. It loads a new object when the file's time moves forward, and it keeps serving the
 * cached one when the file vanishes or a reload fails; a failed first load leaves nothing cached.
 * get_language_identifier_data searches the root and then each resource folder, keeps the model it
 * finds, searches again after a failure, and gives concurrent callers one model.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fst/vector-fst.h>
#include <gtest/gtest.h>

#include "afst/afst.h"
#include "afst/afst_file.h"
#include "engine/engine.h"
#include "foundation/exception.h"
#include "foundation/options.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/tiny_dapset.h"

namespace {

namespace fs = std::filesystem;
using zentak_test::LogCapture;
using zentak_test::ScopedEnv;

// The message of the qor::Exception that `call` throws; "" when it throws
// none.
template <typename Call>
std::string exception_message(Call&& call) {
  // Only qor::Exception is caught; any other exception leaves this helper and fails the calling
  // test.
  try {
    call();
  } catch (qor::Exception const& error) {
    return error.what();
  }
  return "";
}

class TransducerCacheTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so tiny_ exists before its options are handed to the
  // engine.
  TransducerCacheTest() : engine_(std::make_shared<qor::Engine>(tiny_.options())) {}

  std::shared_ptr<qor::afst::AFst> get_afst(std::string const& name) {
    // The test takes the engine's mutex around get_afst; the lock is released once the returned
    // pointer is held.
    std::lock_guard<std::mutex> const lock(engine_->get_mutex());
    return engine_->get_afst(name);
  }

  // Declared first, so the variable is set to nullptr before tiny_ and the engine are built.
  ScopedEnv dapset_env_{"ZENTAK_DAPSET", nullptr};
  zentak_test::TinyDapset tiny_;
  std::shared_ptr<qor::Engine> engine_;
};

TEST_F(TransducerCacheTest, LoadsOnceAndStampsTheFileTime) {
  std::string const name = tiny_.file("tiny.morph");
  auto const first = get_afst(name);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, get_afst(name));
  // The stamp is the file's write time in seconds, the same value file_time_seconds reports, and a
  // real file gives a positive one.
  EXPECT_EQ(first->file_time_stamp(), qor::file_time_seconds(name));
  EXPECT_GT(first->file_time_stamp(), 0);
  EXPECT_GT(first->num_states(), 0u);
}

TEST_F(TransducerCacheTest, ANewerFileIsLoadedAgainAndTheOldObjectStaysUsable) {
  std::string const name = tiny_.file("tiny.morph");
  auto const old = get_afst(name);
  // Two seconds later on disk the stamp no longer matches, so the next request loads a fresh
  // object, and its stamp shows the 2-second step.
  fs::last_write_time(name, fs::last_write_time(name) + std::chrono::seconds(2));
  auto const renewed = get_afst(name);
  EXPECT_NE(renewed, old);
  EXPECT_EQ(renewed->file_time_stamp(), old->file_time_stamp() + 2);
  // `old` still holds the earlier object, and it answers calls after the reload.
  EXPECT_EQ(old->input_symbols(), renewed->input_symbols());
  EXPECT_EQ(get_afst(name), renewed);
}

TEST_F(TransducerCacheTest, AVanishedFileIsStillServed) {
  std::string const name = tiny_.file("tiny.morph");
  auto const cached = get_afst(name);
  fs::remove(name);
  EXPECT_EQ(get_afst(name), cached);
}

TEST_F(TransducerCacheTest, FilesThatAreNotUsableTransducersAreRefusedAndNotCached) {
  // A network without symbol tables, as OpenFst writes it.
  fst::StdVectorFst bare;
  // A single state that is both start and final, written with no symbol tables.
  bare.AddState();
  bare.SetStart(0);
  bare.SetFinal(0, fst::TropicalWeight::One());
  std::string const without_tables = tiny_.file("bare.morph");
  ASSERT_TRUE(bare.Write(without_tables));
  std::string const junk = tiny_.file("junk.morph");
  std::ofstream(junk) << "not a transducer at all";
  std::string const truncated = tiny_.file("truncated.morph");
  fs::copy_file(tiny_.file("tiny.morph"), truncated);
  // Halving the size of a real transducer file gives a truncated one.
  fs::resize_file(truncated, fs::file_size(truncated) / 2);

  struct Case {
    std::string name;
    std::string message;
  };
  std::string const missing = tiny_.file("nosuch.morph");
  std::string const folder = tiny_.dapset().string();
  // A missing path and a folder both fail as not found; the three files that exist but do not
  // parse fail in get_fst as corrupt.
  std::vector<Case> const cases = {
      {missing, "morph file not found :(get_afst)[" + missing + "]"},
      {folder, "morph file not found :(get_afst)[" + folder + "]"},
      {without_tables, "Invalid/Corrupt morph file:(get_fst)[" + without_tables + "]"},
      {junk, "Invalid/Corrupt morph file:(get_fst)[" + junk + "]"},
      {truncated, "Invalid/Corrupt morph file:(get_fst)[" + truncated + "]"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(exception_message([&] { get_afst(c.name); }), c.message);
    // Nothing was cached: the second request fails the same way.
    EXPECT_EQ(exception_message([&] { get_afst(c.name); }), c.message);
  }
}

TEST_F(TransducerCacheTest, AFailedReloadKeepsTheCachedTransducer) {
  std::string const name = tiny_.file("tiny.morph");
  auto const cached = get_afst(name);
  // "damaged" replaces the content and the time moves 5 seconds ahead, so the next request tries a
  // reload that fails.
  std::ofstream(name, std::ios::trunc) << "damaged";
  fs::last_write_time(name, fs::last_write_time(name) + std::chrono::seconds(5));
  EXPECT_EQ(exception_message([&] { get_afst(name); }),
            "Invalid/Corrupt morph file:(get_fst)[" + name + "]");
  // With the file gone, the object cached before the failed reload is returned.
  fs::remove(name);
  EXPECT_EQ(get_afst(name), cached);
}

TEST_F(TransducerCacheTest, UnstampedTimesAreMinusOne) {
  // -1 marks no time: here for a missing file, and below for an AFst built from a network copy
  // rather than read from a file.
  EXPECT_EQ(qor::file_time_seconds(tiny_.file("nosuch")), -1);
  qor::afst::AFst const unstamped(
      std::make_shared<fst::StdVectorFst>(*get_afst(tiny_.file("tiny.morph"))->network()));
  EXPECT_EQ(unstamped.file_time_stamp(), -1);
}

// lid.fst only in the second resource folder, or nowhere.
class LanguageIdentifierDataTest : public ::testing::Test {
 protected:
  LanguageIdentifierDataTest() {
    // The model leaves the first folder, and the dapset option lists both folders separated by
    // ':'.
    fs::rename(tiny_.file("lid.fst"), tiny_.other() / "lid.fst");
    options_ = tiny_.options();
    options_->add("dapset", tiny_.dapset().string() + ":" + tiny_.other().string());
  }

  ScopedEnv dapset_env_{"ZENTAK_DAPSET", nullptr};
  zentak_test::TinyDapset tiny_;
  std::shared_ptr<qor::IOptions> options_;
};

TEST_F(LanguageIdentifierDataTest, SearchesTheRootThenEachResourceFolder) {
  qor::Engine const engine(options_);
  LogCapture log;
  auto const model = engine.get_language_identifier_data();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->file_time_stamp(), -1);
  std::string const root = (tiny_.root() / "dapset" / "lid.fst").string();
  // The root's dapset folder is tried first, then each entry of dapset_paths in order; only the
  // last holds lid.fst.
  std::vector<std::string> const expected = {
      "get_language_identifier_data " + root,
      "get_language_identifier_data " + engine.dapset_paths()[0] + "/lid.fst",
      "get_language_identifier_data " + engine.dapset_paths()[1] + "/lid.fst",
  };
  EXPECT_EQ(log.texts(qor::wlog::kDebug), expected);
  // Kept: no further search.
  EXPECT_EQ(engine.get_language_identifier_data(), model);
  // Still three debug lines: the kept model answered without a search.
  EXPECT_EQ(log.texts(qor::wlog::kDebug).size(), 3u);
}

TEST_F(LanguageIdentifierDataTest, NoModelFailsAndTheNextRequestSearchesAgain) {
  fs::path const model = tiny_.other() / "lid.fst";
  fs::path const aside = tiny_.tmp() / "lid.fst";
  fs::rename(model, aside);
  // A folder and junk in the way are passed over.
  fs::create_directories(tiny_.dapset() / "lid.fst");
  std::ofstream(tiny_.dapset() / "zentak" / "lid.fst") << "junk";
  qor::Engine const engine(options_);
  {
    LogCapture log;
    EXPECT_EQ(exception_message([&] { engine.get_language_identifier_data(); }),
              "Could not load language identification data. [lid.fst]");
    std::string folders;
    // The logged folder list is each dapset path followed by ':'.
    for (std::string const& folder : engine.dapset_paths()) folders += folder + ":";
    EXPECT_EQ(log.count(qor::wlog::kDebug,
                        "Could not load language identification data. [lid.fst] in [" + folders +
                            "]"),
              1);
  }
  // With the model back in place the next request succeeds, so the earlier failure was not
  // remembered.
  fs::rename(aside, model);
  EXPECT_NE(engine.get_language_identifier_data(), nullptr);
}

TEST_F(LanguageIdentifierDataTest, ThreadsShareOneModel) {
  qor::Engine const engine(options_);
  constexpr int kThreads = 8;
  std::vector<std::shared_ptr<qor::afst::AFst>> models(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread writes only its own slot of models, and joining before the checks makes every
    // write visible.
    threads.emplace_back([&, t] { models[t] = engine.get_language_identifier_data(); });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_NE(models[0], nullptr);
  // Every thread saw the same object, not one load per thread.
  for (auto const& model : models) EXPECT_EQ(model, models[0]);
}

}  // namespace
