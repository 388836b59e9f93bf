/*
 * Tests pipeline::expand, which turns a component description into a JSON array with one entry per
 * component, giving its type, original text, options and, when a file is found in the resource
 * folders, its canonical filename. A component that is not found becomes an entry with exception
 * fields, while other errors end the whole expansion as a thrown JSONThrowException. Also tests
 * convert2paths, pipeline2str and concurrent expansions. touch creates empty files in a TempDir
 * that ExpandTest passes as the only resource folder.
 */
#include "domain/pipeline.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/exception.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using zentak_test::TempDir;

void touch(TempDir const& dir, std::vector<std::string> const& names) {
  for (std::string const& name : names) {
    // Parent folders come first because names such as "rules/main.zek" reach into subfolders.
    fs::create_directories(fs::path(dir.file(name)).parent_path());
    dir.write(name, "");
  }
}

// The working folder changed for one scope.
class ScopedWorkingDirectory {
 public:
  // The old folder is saved before changing so the destructor can restore it for later tests.
  explicit ScopedWorkingDirectory(fs::path const& folder) : old_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~ScopedWorkingDirectory() { fs::current_path(old_); }

 private:
  fs::path old_;
};

// The JSON object of the JSONThrowException that `expand` throws.
template <typename Call>
nlohmann::json thrown(Call&& call) {
  try {
    call();
  } catch (qor::JSONThrowException const& error) {
    // The message text is parsed so tests can compare or pick out single fields.
    return nlohmann::json::parse(error.what());
  }
  // With no exception the failure is recorded and a null value returned, so later checks fail
  // without crashing.
  ADD_FAILURE() << "no JSONThrowException";
  return nullptr;
}

class ExpandTest : public ::testing::Test {
 protected:
  // Defaults: paths allowed, dev versions not, no language.
  std::string expand(std::string const& description, bool allow_paths = true,
                     bool allow_dev = false, std::string const& language = "") {
    return qor::pipeline::expand(description, {dir_.path().string()}, allow_paths, allow_dev,
                                 language);
  }
  std::string canonical(std::string const& name) const {
    // The temp folder may reach through links, so expected filenames are canonical like those
    // expand reports.
    return fs::canonical(dir_.file(name)).string();
  }

  TempDir dir_;
};

TEST_F(ExpandTest, EntryShapes) {
  touch(dir_, {"entity.dom"});
  EXPECT_EQ(expand(""), "[]");
  // The not-found entry keeps options "{}" and original, and the output text lists the keys
  // sorted.
  EXPECT_EQ(expand("nosuch"),
            R"([{"exception_msg":"Domain component not found.","exception_type":"not_found",)"
            R"("options":"{}","original":"nosuch","type":"domain"}])");
  // App entries get no filename; the name keeps the version, "x@2".
  EXPECT_EQ(expand("x@2.app"), R"([{"name":"x@2","options":"{}","original":"x@2.app","type":"app"}])");
  EXPECT_EQ(expand("entity( {\"a\": 1} )"),
            R"([{"filename":")" + canonical("entity.dom") +
                R"(","options":" {\"a\": 1} ","original":"entity","type":"domain"}])");

  // Both names are taken as languages and neither is found.
  nlohmann::json const missing_language = nlohmann::json::parse(expand("english,german.dom"));
  ASSERT_EQ(missing_language.size(), 2u);
  for (nlohmann::json const& entry : missing_language) {
    EXPECT_EQ(entry["type"], "language");
    EXPECT_EQ(entry["exception_msg"], "Language component not found.");
  }
}

TEST_F(ExpandTest, SecondPassSearchesLatestOnlyWithoutVersion) {
  touch(dir_, {"entity@2.0.dom", "entity@1.0.dom"});
  // With no version the higher "2.0" is chosen; "3.0" does not exist; "latest" also gives "2.0".
  nlohmann::json const result = nlohmann::json::parse(expand("entity,entity@3.0,entity@latest"));
  ASSERT_EQ(result.size(), 3u);
  EXPECT_EQ(result[0]["filename"], canonical("entity@2.0.dom"));
  EXPECT_EQ(result[1]["exception_type"], "not_found");
  EXPECT_EQ(result[2]["filename"], canonical("entity@2.0.dom"));
}

TEST_F(ExpandTest, FirstLanguageFoundSetsThePrefix) {
  touch(dir_, {"english.language", "english-entity.dom", "entity.dom"});
  nlohmann::json const first = nlohmann::json::parse(expand("english,entity"));
  // The first entry is a found language, so its name becomes the prefix and "entity" resolves to
  // "english-entity.dom".
  EXPECT_EQ(first[0]["filename"], canonical("english.language"));
  EXPECT_EQ(first[1]["filename"], canonical("english-entity.dom"));

  // A language after another entry does not set it.
  nlohmann::json const later = nlohmann::json::parse(expand("nosuch,english,entity"));
  EXPECT_EQ(later[1]["type"], "language");
  EXPECT_EQ(later[2]["filename"], canonical("entity.dom"));

  // Neither does a language given as a path.
  nlohmann::json const path =
      nlohmann::json::parse(expand(dir_.file("english.language") + ",entity"));
  EXPECT_EQ(path[1]["filename"], canonical("entity.dom"));

  // The caller's language counts from the start.
  nlohmann::json const given =
      nlohmann::json::parse(expand("entity", true, false, "english"));
  EXPECT_EQ(given[0]["filename"], canonical("english-entity.dom"));
}

TEST_F(ExpandTest, FolderOfRuleSourcesIsADomain) {
  touch(dir_, {"rules/main.zek"});
  // A folder holding a ".zek" file counts as a domain; given as a path the entry has no "original"
  // key.
  EXPECT_EQ(expand(dir_.file("rules") + "(o)"),
            R"([{"filename":")" + canonical("rules") + R"(","options":"o","type":"domain"}])");
}

TEST_F(ExpandTest, ErrorsBecomeJsonExceptions) {
  touch(dir_, {"english", "notes.txt"});
  {
    ScopedWorkingDirectory const cwd(dir_.path());
    try {
      // With paths not allowed, "english" resolving to a file in the working folder is refused.
      expand("english", false);
      FAIL() << "no error";
    } catch (qor::JSONThrowException const& error) {
      EXPECT_STREQ(error.what(),
                   R"({"exception_msg":"Does not have permission for file access.",)"
                   R"("exception_type":"pipeline_error","name":"english"})");
    }
  }
  std::string const notes = dir_.file("notes.txt");
  // A path with an unknown extension throws even after a valid entry; the message lists the
  // allowed extensions.
  EXPECT_EQ(thrown([&] { expand("entity," + notes + "(x)"); }),
            (nlohmann::json{{"exception_msg",
                             "Unkown Extensions, use one of the following [ .language, .dom, .app ]"},
                            {"exception_type", "pipeline_error"},
                            {"name", notes}}));

  // A file-system error (a name too long to query) ends the expansion too.
  nlohmann::json const std_error = thrown([&] { expand(std::string(5000, 'a')); });
  EXPECT_EQ(std_error["name"], "unknown");
  EXPECT_EQ(std_error["exception_type"], "std");
  EXPECT_TRUE(std_error["exception_msg"].is_string());

  // expand2json lets the errors through as they are.
  EXPECT_THROW(qor::pipeline::expand2json(notes, std::vector<std::string>{}, true, false, ""),
               qor::pipeline::pipeline_error);
}

TEST_F(ExpandTest, NamesMayNotLeaveTheResourceFolders) {
  // The resource folder res/ beside files that no name may reach from it.
  touch(dir_, {"secret.dom", "secret@2.dom", "x-secret.dom", "res/sub/inner.dom", "res/y.dom"});
  // Only res/ is a resource folder; the other files sit beside it.
  std::vector<std::string> const res = {dir_.file("res")};
  nlohmann::json const refused = {
      {"exception_msg", "Component names may not leave the resource folders."},
      {"exception_type", "pipeline_error"}};
  struct Case {
    char const* description;
    char const* language;
  } const escapes[] = {
      {"../secret", ""},          {"../secret.dom", ""},  {"sub/../../secret.dom", ""},
      {"../secret@latest", ""},   {"../secret@2", ""},    {"y,../secret", ""},
      {"secret", "../x"},         {"/../secret.dom", ""},
  };
  // Every escape is refused whether or not paths are allowed, including one through the language
  // argument.
  for (bool const allow_paths : {true, false}) {
    for (Case const& c : escapes) {
      nlohmann::json error = thrown(
          [&] { qor::pipeline::expand(c.description, res, allow_paths, false, c.language); });
      // The name field differs per case, so only the message and type are compared.
      error.erase("name");
      EXPECT_EQ(error, refused) << c.description << " " << c.language;
    }
  }
  // Subfolders inside the resource folder are searched as ever.
  for (char const* inside : {"sub/inner", "sub/../y", "sub/inner@latest"}) {
    nlohmann::json const found =
        nlohmann::json::parse(qor::pipeline::expand(inside, res, false, false, ""));
    ASSERT_EQ(found.size(), 1u) << inside;
    EXPECT_TRUE(found[0].contains("filename")) << inside << found.dump();
  }
}

TEST(ConvertToPathsTest, DapsetAddsItsSubfolderLast) {
  TempDir dir;
  touch(dir, {"dapset/zentak/x", "other/x", "zentak/x"});
  std::string const t = fs::canonical(dir.path()).string();
  // A missing folder is dropped, and the "zentak" subfolder of the "dapset" entry is added after
  // all given folders.
  EXPECT_THAT(qor::pipeline::convert2paths({t + "/dapset", t + "/missing", t + "/other"}),
              ElementsAre(fs::path(t + "/dapset"), fs::path(t + "/other"),
                          fs::path(t + "/dapset/zentak")));
  // An existing ".../zentak" already in the list keeps the extra one out.
  EXPECT_THAT(qor::pipeline::convert2paths({t + "/dapset", t + "/zentak"}),
              ElementsAre(fs::path(t + "/dapset"), fs::path(t + "/zentak")));
  // "other/../other" is normalised, and the empty entry is dropped.
  EXPECT_THAT(qor::pipeline::convert2paths({t + "/other/../other", ""}),
              ElementsAre(fs::path(t + "/other")));
}

TEST(PipelineTextTest, Pipeline2Str) {
  EXPECT_EQ(qor::pipeline::pipeline2str({}), "[]");
  // Each name in single quotes, joined by commas without spaces.
  EXPECT_EQ(qor::pipeline::pipeline2str({"a", "b"}), "['a','b']");
}

TEST(PipelineThreadsTest, ConcurrentExpansionsAgree) {
  TempDir dir;
  touch(dir, {"english.language", "english-a@1.0.dom", "english-a@1.2.dom", "b@dev.dom", "c.dom"});
  std::vector<std::string> const paths = {dir.path().string()};
  std::string const description = "english,a,b@latest,c,d";
  // One single-threaded run is the reference; four threads then each expand twenty times and must
  // all match it.
  std::string const expected = qor::pipeline::expand(description, paths, true, true, "");
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (std::string& result : results) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20; ++i) result = qor::pipeline::expand(description, paths, true, true, "");
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::string const& result : results) EXPECT_EQ(result, expected);
  nlohmann::json const parsed = nlohmann::json::parse(expected);
  EXPECT_EQ(parsed[1]["filename"], fs::canonical(dir.file("english-a@1.2.dom")).string());
  EXPECT_EQ(parsed[2]["filename"], fs::canonical(dir.file("b@dev.dom")).string());
  EXPECT_EQ(parsed[4]["exception_type"], "not_found");
}

}  // namespace
