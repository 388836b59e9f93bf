/*
 * Tests generate_filename, which resolves a resource name against an ordered list of search
 * folders, and filename_generator, which reads a name from a config key and resolves it the same
 * way. A name that exists as given is taken directly; otherwise the first folder holding it wins.
 * A name containing "@latest" is resolved to the highest version among the folder entries with the
 * same prefix and extension. Every failed search gives an empty path, while a search folder that
 * is a plain file makes the listing throw.
 */
#include "engine/resource_files.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qor::core::filename_generator;
using qor::core::generate_filename;
using zentak_test::ScopedEnv;

// Three search folders a, b and c in a fresh temporary folder.
class ResourceFilesTest : public ::testing::Test {
 protected:
  // The order a, b, c is the search order, and the tests rely on it.
  ResourceFilesTest() {
    for (char const* name : {"a", "b", "c"}) {
      fs::create_directories(tmp_.path() / name);
      folders_.push_back(tmp_.path() / name);
    }
  }
  // Creates missing parent folders and writes one byte; the path of the new file is returned.
  fs::path touch(std::string const& name) {
    fs::path const path = tmp_.path() / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
    return path;
  }

  zentak_test::TempDir tmp_;
  std::vector<fs::path> folders_;
};

TEST_F(ResourceFilesTest, PlainSearchTakesTheFirstFolderThatHoldsTheName) {
  touch("b/tiny.abbrev");
  touch("c/tiny.abbrev");
  EXPECT_EQ(generate_filename("tiny.abbrev", folders_), tmp_.path() / "b/tiny.abbrev");
  // A name found nowhere gives an empty path, not an exception.
  EXPECT_EQ(generate_filename("nosuch.abbrev", folders_), fs::path());
  // A name that exists as given is taken before any folder.
  fs::path const direct = touch("direct.abbrev");
  EXPECT_EQ(generate_filename(direct.string(), folders_), direct);
}

// Versions compare numerically, so 1.10.0 beats 1.2.0. On equal versions the later folder wins,
// and a two-part version such as 2.1 still takes part.
TEST_F(ResourceFilesTest, LatestResolvesTheHighestVersion) {
  struct Case {
    char const* what;
    std::vector<char const*> files;
    char const* expected;  // relative to the temporary folder; "" for none
  };
  std::vector<Case> const cases = {
      {"numbers compare as numbers",
       {"a/tiny@1.2.0.language", "b/tiny@1.10.0.language"}, "b/tiny@1.10.0.language"},
      {"a later folder wins among equals",
       {"a/tiny@2.0.0.language", "c/tiny@2.0.0.language"}, "c/tiny@2.0.0.language"},
      {"other extensions do not count",
       {"a/tiny@1.0.0.language", "a/tiny@9.0.0.morph"}, "a/tiny@1.0.0.language"},
      {"a version of two numbers is found as it is named",
       {"a/tiny@1.0.0.language", "b/tiny@2.1.language"}, "b/tiny@2.1.language"},
      {"other names that hold the prefix do not count",
       {"a/tiny@1.0.0.language", "a/mytiny@5.0.0.language", "b/tiny_x@6.0.0.language"},
       "a/tiny@1.0.0.language"},
      {"unparsable versions never win", {"a/tiny@x.language"}, ""},
      {"nothing installed", {}, ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from empty folders; only files are removed, since the folders hold nothing
    // else.
    for (fs::path const& folder : folders_) {
      for (auto const& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
    }
    for (char const* file : c.files) touch(file);
    fs::path const expected = *c.expected ? tmp_.path() / c.expected : fs::path();
    EXPECT_EQ(generate_filename("tiny@latest.language", folders_), expected);
  }
}

TEST_F(ResourceFilesTest, LatestReadsOnlyTheFoldersEntriesAndTheirNames) {
  // Folder names with "@" or with the prefix do not interfere.
  touch("v@1/tiny@1.0.0.language");
  touch("tiny-data/english@9.0.0.language");
  touch("b/tiny@0.5.0.language");
  std::vector<fs::path> const folders = {tmp_.path() / "missing", tmp_.path() / "v@1",
                                         tmp_.path() / "tiny-data", folders_[1]};
  // The missing folder is skipped without error, unlike the plain file below.
  EXPECT_EQ(generate_filename("tiny@latest.language", folders),
            tmp_.path() / "v@1/tiny@1.0.0.language");
  // A search folder that is not a folder cannot be listed.
  std::vector<fs::path> const with_file = {touch("plain")};
  // A plain file in the list throws filesystem_error instead of being skipped.
  EXPECT_THROW(generate_filename("tiny@latest.language", with_file), fs::filesystem_error);
}

// A key's string value is resolved like a plain name. A value that is no file gives an empty path,
// and a non-string value throws json type_error.
TEST_F(ResourceFilesTest, GeneratorFindsTheFileThatAKeyNames) {
  touch("b/tiny.measure");
  fs::path const direct = touch("direct.hmm");
  nlohmann::json const config = {
      {"measure", "tiny.measure"}, {"hmm", direct.string()}, {"apostrophe", "nosuch"},
      {"abbreviations", 5}};
  std::string const language = "tiny";
  filename_generator const generator(folders_, config, language);
  EXPECT_EQ(generator(".measure", "measure"), tmp_.path() / "b/tiny.measure");
  EXPECT_EQ(generator(".hmm", "hmm"), direct);
  EXPECT_EQ(generator(".apostrophe", "apostrophe"), fs::path());
  EXPECT_THROW(generator(".abbrev", "abbreviations"), nlohmann::json::type_error);
  // Two folders given apart search the same way.
  filename_generator const pair(folders_[0], folders_[1], config, language);
  EXPECT_EQ(pair(".measure", "measure"), tmp_.path() / "b/tiny.measure");
}

// Once ZENTAK_STRICT_CONFIG is set, even to "", an absent key is reported on stderr; an unset
// variable reports nothing. A key that is present but names no file is never reported, and the
// result is always an empty path.
TEST_F(ResourceFilesTest, StrictModeReportsMissingKeysOnStandardError) {
  nlohmann::json const config = {{"hmm", "nosuch.hmm"}};
  std::string const language = "tiny";
  filename_generator const generator(folders_, config, language);
  struct Case {
    char const* strict;  // null: unset
    char const* key;
    char const* output;
  };
  Case const cases[] = {
      {nullptr, "postagger", ""},
      {"", "postagger",
       "-- [language.config] `postagger` section missing in config file.\"\""},
      {"1", "postagger",
       "-- [language.config] `postagger` section missing in config file.\"\""},
      // A key that is there but names no file is not reported.
      {"1", "hmm", ""},
  };
  for (Case const& c : cases) {
    // A null value unsets the variable for this case.
    ScopedEnv strict("ZENTAK_STRICT_CONFIG", c.strict);
    ::testing::internal::CaptureStderr();
    fs::path const found = generator(".postagger", c.key);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.output) << c.key;
    EXPECT_EQ(found, fs::path());
  }
}

}  // namespace
