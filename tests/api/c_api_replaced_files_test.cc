// Files replaced under a running engine within the second they were read in,
// with the same modification time to the nanosecond, or with an older time:
// the engine's caches of domain sources, language descriptions and
// transducers serve the new files; a transducer that is gone fails the next
// load of its language. Through the C API alone.

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/file.h"
#include "support/capi_domain_run.h"
#include "support/capi_engine.h"
#include "zentak/api.h"

namespace {

namespace fs = std::filesystem;

// Puts `bytes` at `path` as a new file (another inode, as a rename gives),
// with the modification time, to the nanosecond, that `time_of` has, by
// default the file it replaces.
void replace_file(fs::path const& path, std::string const& bytes, fs::path const& time_of = {}) {
  struct stat timed {};
  fs::path const& source = time_of.empty() ? path : time_of;
  ASSERT_EQ(::stat(source.c_str(), &timed), 0) << source;
  fs::path const staged = path.string() + ".new";
  std::ofstream(staged, std::ios::binary) << bytes;
  fs::rename(staged, path);
  timespec const times[2] = {timed.st_mtim, timed.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

class CApiReplacedFilesTest : public ::testing::Test {
 protected:
  CApiReplacedFilesTest() : engine_(root_.engine()) {}
  ~CApiReplacedFilesTest() override { qor_api_dec_ref(engine_, nullptr); }

  fs::path dapset_file(std::string const& name) const { return root_.plugins().tiny().file(name); }

  // The results JSON of "Paris" by a new analyzer of `language`.
  std::string analyse_paris(char const* language) const {
    std::string const options = nlohmann::json{{"language", language}}.dump();
    qor_exception error{};
    qor_object* const analyzer = qor_api_get_analyzer(engine_, options.c_str(), 0, &error);
    EXPECT_NE(analyzer, nullptr) << error.message;
    qor_object* const result = qor_api_analyze_document(analyzer, "Paris", 5, "{}", 0, &error);
    std::size_t length = 0;
    char const* const json = qor_api_get_result_json_buffer(result, &length, &error);
    EXPECT_EQ(error.code, 0) << error.message;
    std::string const text = json != nullptr ? std::string(json, length) : std::string();
    for (qor_object* handle : {result, analyzer}) qor_api_dec_ref(handle, nullptr);
    return text;
  }

  // Puts the case-aware lexicon, whose "Paris" reads "+Prop-Std", in place
  // of the tiny one, whose reads "+Prop".
  void replace_the_lexicon() const {
    std::string const other = dapset_file("tinycase.morph").string();
    replace_file(dapset_file("tiny.morph"), qor::file::load(other.c_str()));
  }

  zentak_test::CApiRoot root_;
  qor_object* engine_;
};

TEST_F(CApiReplacedFilesTest, ADescriptionAndItsTransducerReplacedAreLoadedAgain) {
  ASSERT_EQ(analyse_paris("tiny").find("Prop-Std"), std::string::npos);
  replace_the_lexicon();
  fs::path const description = dapset_file("tiny.language");
  replace_file(description, qor::file::load(description.c_str()));
  EXPECT_NE(analyse_paris("tiny").find("Prop-Std"), std::string::npos);
}

TEST_F(CApiReplacedFilesTest, ALanguageLoadedFirstAfterAReplacementGetsTheNewTransducer) {
  ASSERT_EQ(analyse_paris("tiny").find("Prop-Std"), std::string::npos);
  replace_the_lexicon();
  fs::copy_file(dapset_file("tiny.language"), dapset_file("tiny2.language"));
  EXPECT_NE(analyse_paris("tiny2").find("Prop-Std"), std::string::npos);
}

// A transducer file that is gone: the language loaded before keeps the
// transducer it holds; a load of the language, for a new engine or after
// its description changed, fails naming the file.
TEST_F(CApiReplacedFilesTest, ALanguageWhoseTransducerIsGoneFailsOnlyWhenItLoads) {
  ASSERT_NE(analyse_paris("tiny").find("Prop"), std::string::npos);
  fs::remove(dapset_file("tiny.morph"));
  EXPECT_NE(analyse_paris("tiny").find("Prop"), std::string::npos);

  auto const load_error = [](qor_object* engine) {
    qor_exception error{};
    qor_object* const analyzer =
        qor_api_get_analyzer(engine, R"({"language":"tiny"})", 0, &error);
    if (analyzer != nullptr) qor_api_dec_ref(analyzer, nullptr);
    return std::string(error.message);
  };
  qor_object* const other = root_.engine();
  EXPECT_EQ(load_error(other), "Cannot find morph file:[tiny.morph]");
  qor_api_dec_ref(other, nullptr);
  fs::path const description = dapset_file("tiny.language");
  replace_file(description, qor::file::load(description.c_str()));
  EXPECT_EQ(load_error(engine_), "Cannot find morph file:[tiny.morph]");
}

// A source folder loaded as a domain, its rules edited within the second of
// the build (given the domain file's modification time, which the compile
// takes for as new as the build): the same engine builds and serves the
// edited rules.
TEST_F(CApiReplacedFilesTest, AnEditedSourceOfAFolderIsBuiltAgain) {
  fs::path const folder = root_.plugins().tiny().tmp() / "source";
  fs::create_directories(folder);
  fs::path const rules = folder / "rules.zek";
  std::ofstream(rules) << "rule: { \"John\" } = First;\n";
  {
    zentak_test::CApiDomainRun const run(engine_, folder.c_str());
    ASSERT_TRUE(run.ok());
    EXPECT_NE(run.json().find(R"(,"First",)"), std::string::npos) << run.json();
  }
  replace_file(rules, "rule: { \"John\" } = Second;\n", folder / "domain.dom");
  zentak_test::CApiDomainRun const run(engine_, folder.c_str());
  ASSERT_TRUE(run.ok());
  EXPECT_NE(run.json().find(R"(,"Second",)"), std::string::npos) << run.json();
  EXPECT_EQ(run.json().find(R"(,"First",)"), std::string::npos) << run.json();
}

// A source folder whose source is replaced by another one with the old
// source's modification time, as copies that keep times make (a time long
// before the build): the domain is built anew, for a new engine and for the
// engine that loaded the folder before.
TEST_F(CApiReplacedFilesTest, ASourceReplacedByOneWithAnOlderTimeIsBuiltAgain) {
  fs::path const folder = root_.plugins().tiny().tmp() / "source";
  fs::create_directories(folder);
  fs::path const rules = folder / "a.zek";
  std::ofstream(rules) << "rule: { \"John\" } = First;\n";
  timespec const new_year{1767225600, 0};  // 2026-01-01 00:00:00 UTC
  timespec const times[2] = {new_year, new_year};
  ASSERT_EQ(::utimensat(AT_FDCWD, rules.c_str(), times, 0), 0);
  auto const expect_concept = [&](qor_object* engine, char const* name) {
    zentak_test::CApiDomainRun const run(engine, folder.c_str());
    ASSERT_TRUE(run.ok());
    EXPECT_NE(run.json().find(std::string(",\"") + name + "\","), std::string::npos) << run.json();
  };
  expect_concept(engine_, "First");

  replace_file(rules, "rule: { \"John\" } = Second;\n");
  qor_object* const other = root_.engine();
  expect_concept(other, "Second");
  qor_api_dec_ref(other, nullptr);

  replace_file(rules, "rule: { \"John\" } = Third;\n");
  expect_concept(engine_, "Third");
}

}  // namespace
