/*
 * Checks how fill_in_sdk_paths completes the root_path and dapset options. Explicit options come
 * first, then the ZENTAK_ROOT and ZENTAK_DAPSET variables, then defaults derived from the root or
 * from the program's own location. Missing paths are rejected with a qor::Exception that names
 * them. The path helpers get_default_dapset, normalize_paths and relative_to_paths, and the name
 * lookup is_already_loaded, are checked here too. The fixture clears both variables for each test,
 * and TinyDapset supplies a root with a dapset folder, a separate other folder and a tmp area.
 */
#include "domain/sdk_paths.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/domain_facade.h"
#include "foundation/exception.h"
#include "foundation/options.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/tiny_dapset.h"

namespace {

namespace fs = std::filesystem;
using zentak_test::LogCapture;
using zentak_test::ScopedEnv;

class SdkPathsTest : public ::testing::Test {
 protected:
  std::shared_ptr<qor::Options> options(std::vector<std::pair<char const*, std::string>> const&
                                            values) {
    // Each pair is added in order as an option name and value.
    auto result = std::make_shared<qor::Options>();
    for (auto const& value : values) result->add(value.first, value.second);
    return result;
  }
  // The message of the qor::Exception of fill_in_sdk_paths; "" when none.
  static std::string fill_error(std::shared_ptr<qor::IOptions> const& options) {
    // Only qor::Exception is caught and turned into its message; any other exception escapes and
    // fails the test.
    try {
      qor::fill_in_sdk_paths(options);
    } catch (qor::Exception const& error) {
      return error.what();
    }
    return "";
  }

  // Keeps the caller's ZENTAK_ROOT and ZENTAK_DAPSET out of each test, so only the values set
  // inside a test take effect.
  ScopedEnv root_env_{"ZENTAK_ROOT", nullptr};
  ScopedEnv dapset_env_{"ZENTAK_DAPSET", nullptr};
  zentak_test::TinyDapset tiny_;
};

TEST_F(SdkPathsTest, DapsetDefaultsToTheRootsFolder) {
  auto const given = options({{"root_path", tiny_.root().string()}});
  LogCapture log;
  // The root holds a dapset folder, so root/dapset is taken with one trace line and no warning.
  qor::fill_in_sdk_paths(given);
  std::string const dapset = (tiny_.root() / "dapset").string();
  EXPECT_EQ(given->get("dapset"), dapset);
  EXPECT_EQ(log.count(qor::wlog::kTrace,
                      "The 'dapset' option not set/found using default [" + dapset + "]"),
            1);
  EXPECT_TRUE(log.texts(qor::wlog::kWarning).empty());
}

// root/lib has no dapset folder, so after a warning the sibling root/lib/../dapset is used, kept
// unnormalised in the option.
TEST_F(SdkPathsTest, DapsetBesideTheRootIsTakenAfterAWarning) {
  fs::path const root = tiny_.root() / "lib";
  auto const given = options({{"root_path", root.string()}});
  LogCapture log;
  qor::fill_in_sdk_paths(given);
  EXPECT_EQ(log.texts(qor::wlog::kWarning),
            std::vector<std::string>{"Could not find dapset in default location [" +
                                     (root / "dapset").string() + "]"});
  EXPECT_EQ(given->get("dapset"), (root / ".." / "dapset").string());
}

// Neither the other folder nor its sibling holds a dapset, so the option is left absent, not set
// to an empty string.
TEST_F(SdkPathsTest, NoDapsetAnywhereLeavesTheOptionUnset) {
  fs::path const root = tiny_.other();
  auto const given = options({{"root_path", root.string()}});
  qor::fill_in_sdk_paths(given);
  EXPECT_FALSE(given->has("dapset"));
}

TEST_F(SdkPathsTest, EnvironmentGivesWhatTheOptionsLack) {
  ScopedEnv root("ZENTAK_ROOT", tiny_.root().c_str());
  ScopedEnv dapset("ZENTAK_DAPSET", tiny_.other().c_str());
  auto const given = options({});
  qor::fill_in_sdk_paths(given);
  EXPECT_EQ(given->get("root_path"), tiny_.root().string());
  EXPECT_EQ(given->get("dapset"), tiny_.other().string());
  // Options win over the environment.
  auto const explicit_options =
      options({{"root_path", tiny_.other().string()}, {"dapset", tiny_.dapset().string()}});
  qor::fill_in_sdk_paths(explicit_options);
  EXPECT_EQ(explicit_options->get("root_path"), tiny_.other().string());
  EXPECT_EQ(explicit_options->get("dapset"), tiny_.dapset().string());
}

TEST_F(SdkPathsTest, InvalidPathsAreNamedInTheError) {
  std::string const missing = (tiny_.tmp() / "missing").string();
  std::string const root = tiny_.root().string();
  std::string const dapset = tiny_.dapset().string();
  struct Case {
    std::vector<std::pair<char const*, std::string>> values;
    std::string message;
  };
  // dapset is a colon-separated list, and each entry is checked. In the second case only the
  // missing entry is named. An empty dapset and a valid one both pass without error.
  std::vector<Case> const cases = {
      {{{"root_path", missing}}, "kvo root path option is not valid path [" + missing + "]"},
      {{{"root_path", root}, {"dapset", dapset + ":" + missing}},
       "dapset data path is not valid [" + missing + "]"},
      {{{"root_path", root}, {"dapset", ""}}, ""},
      {{{"root_path", root}, {"dapset", dapset}}, ""},
  };
  // fill_error yields "" when nothing is thrown, so one comparison covers both the failing and the
  // passing cases.
  for (Case const& c : cases) EXPECT_EQ(fill_error(options(c.values)), c.message);
}

TEST_F(SdkPathsTest, WithoutRootOrLibraryTheProgramsLocationIsTheRoot) {
  // This test program is linked statically, so no libzentak.so is loaded.
  ASSERT_EQ(qor::system::path::this_function(), fs::path());
  // /proc/self/exe resolves to this test binary on Linux; its folder's parent is the root expected
  // below.
  fs::path const program_folder = fs::canonical(fs::read_symlink("/proc/self/exe").parent_path());
  std::string const above = program_folder.parent_path().filename().string();
  // The skip covers layouts whose parent folder starts with debug or release, where this
  // expectation is not made.
  if (above.rfind("debug", 0) == 0 || above.rfind("release", 0) == 0) {
    GTEST_SKIP() << "the build folder's parent is named like a build type";
  }
  EXPECT_EQ(qor::system::path::sdk("./zek"), program_folder.parent_path());
  // An empty ZENTAK_ROOT counts as unset, so root_path falls back to the program's location; the
  // empty dapset avoids a lookup error.
  ScopedEnv empty_root("ZENTAK_ROOT", "");
  auto const given = options({{"dapset", ""}});
  qor::fill_in_sdk_paths(given);
  EXPECT_EQ(given->get("root_path"), program_folder.parent_path().string());
}

TEST_F(SdkPathsTest, DefaultDapsetIsTheFirstFolder) {
  ScopedEnv root("ZENTAK_ROOT", tiny_.root().c_str());
  // With only the root set, the default is root/dapset. With a colon list in ZENTAK_DAPSET the
  // first entry wins, and an empty ZENTAK_DAPSET yields "".
  EXPECT_EQ(qor::get_default_dapset(), (tiny_.root() / "dapset").string());
  std::string const two_folders = tiny_.other().string() + ":" + tiny_.dapset().string();
  ScopedEnv dapset("ZENTAK_DAPSET", two_folders.c_str());
  EXPECT_EQ(qor::get_default_dapset(), tiny_.other().string());
  ScopedEnv none("ZENTAK_DAPSET", "");
  EXPECT_EQ(qor::get_default_dapset(), "");
}

TEST_F(SdkPathsTest, NormalizePathsMakesEveryEntryCanonical) {
  std::vector<std::string> paths = {(tiny_.root() / "lib" / ".." / "dapset").string(),
                                    tiny_.other().string() + "/."};
  // Rewrites the entries in place through std::filesystem::canonical, which resolves .. and
  // trailing /. and throws filesystem_error for a path that does not exist.
  qor::normalize_paths(paths);
  EXPECT_EQ(paths, (std::vector<std::string>{fs::canonical(tiny_.dapset()).string(),
                                             fs::canonical(tiny_.other()).string()}));
  std::vector<std::string> missing = {(tiny_.tmp() / "missing").string()};
  EXPECT_THROW(qor::normalize_paths(missing), fs::filesystem_error);
}

TEST(RelativeToPathsTest, NamesTheLanguageRelativeToTheFirstFolderThatHoldsIt) {
  std::vector<fs::path> const folders = {"/x", "/d"};
  struct Case {
    char const* file;
    char const* expected;
  };
  // The result is relative to the first folder containing the file, with .language dropped. It
  // stays unchanged when no folder contains it, when the folder matches only as a text prefix,
  // when the extension differs, or when no name remains.
  Case const cases[] = {
      {"/d/en/english.language", "en/english"},
      {"/d/tiny.language", "tiny"},
      {"/elsewhere/tiny.language", "/elsewhere/tiny.language"},
      // "/d" is a prefix of the text, but the file is not in the folder.
      {"/dx/tiny.language", "/dx/tiny.language"},
      {"/d/tiny.morph", "/d/tiny.morph"},
      // No name left between the folder and the extension.
      {"/d/.language", "/d/.language"},
  };
  for (Case const& c : cases) EXPECT_EQ(qor::relative_to_paths(c.file, folders), c.expected);
}

TEST(IsAlreadyLoadedTest, LooksForTheName) {
  qor::DomainCollection const domains = {{"base", nullptr},
                                         {"top", std::make_shared<qor::DomainFacade>("top")}};
  // Only names are compared, so an entry with a null domain still counts; "to" is no prefix match
  // for "top".
  EXPECT_TRUE(qor::is_already_loaded("base", domains));
  EXPECT_TRUE(qor::is_already_loaded("top", domains));
  EXPECT_FALSE(qor::is_already_loaded("to", domains));
  EXPECT_FALSE(qor::is_already_loaded("base", {}));
}

}  // namespace
