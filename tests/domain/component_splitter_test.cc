/*
 * Tests how ComponentSplitter finds component files. add_identifier resolves an analysed
 * component's text inside a folder; it sets filename, type, language and version when a file is
 * found and leaves the component as it was otherwise. An exact name is tried with and without the
 * language prefix for each extension in turn. "@latest" scans a folder with an escaped regex and
 * picks the highest version. check_existing_paths handles text that is itself a path and writes an
 * entry into a JSON object. The helpers create empty files, filter captured trace lines by prefix
 * and run one-shot lookups.
 */
#include "domain/component_splitter.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "domain/pipeline.h"
#include "foundation/logging.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qor::pipeline::Component;
using qor::pipeline::ComponentSplitter;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using zentak_test::TempDir;

// Every component given to a splitter in these tests first goes through qor::pipeline::analyze,
// with "{}" as its options.
Component analysed(std::string const& text) {
  Component component(text, "{}");
  qor::pipeline::analyze(component);
  return component;
}

// Creates empty files (and their folders) under `dir`.
void touch(TempDir const& dir, std::vector<std::string> const& names) {
  for (std::string const& name : names) {
    // create_directories lets nested names such as "sub/y.language" be written. dir.file turns the
    // relative name into a full path first.
    fs::create_directories(fs::path(dir.file(name)).parent_path());
    dir.write(name, "");
  }
}

std::vector<std::string> with_prefix(std::vector<std::string> const& lines,
                                     std::string const& prefix) {
  std::vector<std::string> selected;
  for (std::string const& line : lines) {
    // rfind with start position 0 can only match at the front, so this keeps the lines that start
    // with the prefix.
    if (line.rfind(prefix, 0) == 0) selected.push_back(line);
  }
  return selected;
}

TEST(ExactSearchTest, TriesLanguagePrefixFirstPerExtension) {
  TempDir dir;
  touch(dir, {"entity.dom"});
  std::string const d = dir.path().string();
  // The arguments are the search folders, a flag that allows file access (when it is false,
  // check_existing_paths refuses an existing file), the dev flag and the language prefix.
  ComponentSplitter splitter{{dir.path()}, true, false, "english"};
  Component component = analysed("entity");
  zentak_test::LogCapture capture;
  ASSERT_TRUE(splitter.add_identifier(component, dir.path()));
  EXPECT_THAT(with_prefix(capture.texts(qor::wlog::kTrace), "[PIPELINE]     -- check:"),
              ElementsAre("[PIPELINE]     -- check:" + d + "/english-entity.language:0",
                          "[PIPELINE]     -- check:" + d + "/entity.language:0",
                          "[PIPELINE]     -- check:" + d + "/english-entity.dom:0",
                          "[PIPELINE]     -- check:" + d + "/entity.dom:1"));
  EXPECT_EQ(component.filename, d + "/entity.dom");
  EXPECT_EQ(component.type, qor::pipeline::kDomainComponent);
  // Found without the prefix: the language stays unset.
  EXPECT_EQ(component.language, "");
}

TEST(ExactSearchTest, PrefixedVersionedAndSubfolderNames) {
  TempDir dir;
  touch(dir, {"english-entity.dom", "x@dev.dom", "sub/y.language"});
  ComponentSplitter splitter{{dir.path()}, true, false, "english"};

  Component prefixed = analysed("entity");
  ASSERT_TRUE(splitter.add_identifier(prefixed, dir.path()));
  EXPECT_EQ(prefixed.filename, dir.file("english-entity.dom"));
  EXPECT_EQ(prefixed.language, "english");

  // An exact "dev" is looked for whatever the dev flag says.
  Component dev = analysed("x@dev");
  ASSERT_TRUE(splitter.add_identifier(dev, dir.path()));
  EXPECT_EQ(dev.filename, dir.file("x@dev.dom"));
  EXPECT_EQ(dev.version, "dev");

  Component nested = analysed("sub/y");
  ASSERT_TRUE(splitter.add_identifier(nested, dir.path()));
  EXPECT_EQ(nested.filename, dir.file("sub/y.language"));
  EXPECT_EQ(nested.type, qor::pipeline::kLanguageComponent);

  // Not found: the component is left as it was.
  Component missing = analysed("entity@1.0");
  Component const before = missing;
  EXPECT_FALSE(splitter.add_identifier(missing, dir.path()));
  EXPECT_EQ(missing.filename, "");
  EXPECT_EQ(missing.type, before.type);
  EXPECT_EQ(missing.language, before.language);
}

// The outcome of one lookup: whether it succeeded, the chosen file's bare name (empty when none
// was set) and the version the splitter stored.
struct Latest {
  bool found;
  std::string file;
  std::string version;
};

// A fresh splitter is built on each call, so the dev flag and the language can differ between
// lookups in one folder.
Latest latest(TempDir const& dir, std::string const& text, bool allow_dev,
              std::string const& language = "") {
  ComponentSplitter splitter{{dir.path()}, true, allow_dev, language};
  Component component = analysed(text);
  bool const found = splitter.add_identifier(component, dir.path());
  // Only the last path part is kept, so expectations do not depend on where the temporary folder
  // lives.
  std::string const file =
      component.filename.empty() ? "" : fs::path(component.filename).filename().string();
  return {found, file, component.version};
}

TEST(LatestSearchTest, ChoosesHighestVersion) {
  TempDir dir;
  touch(dir, {"entity@1.2.0.dom", "entity@1.10.0.dom", "entity@bogus.dom", "entity@dev.dom",
              "entity@9.0.app", "entities@5.0.dom", "entity.dom"});
  Latest const plain = latest(dir, "entity@latest", false);
  EXPECT_TRUE(plain.found);
  EXPECT_EQ(plain.file, "entity@1.10.0.dom");
  EXPECT_EQ(plain.version, "1.10.0");

  Latest const dev = latest(dir, "entity@latest", true);
  EXPECT_EQ(dev.file, "entity@dev.dom");
  EXPECT_EQ(dev.version, "dev");
}

// A folder holding only an unparsable version and an .app file gives no result, even with dev
// allowed. Version 0.0.0 is still a valid choice, and a lone unversioned file is chosen with an
// empty version.
TEST(LatestSearchTest, EdgeFolders) {
  {
    TempDir dir;
    touch(dir, {"entity@bogus.dom", "entity@1.0.app"});
    EXPECT_FALSE(latest(dir, "entity@latest", true).found);
  }
  {
    TempDir dir;
    touch(dir, {"entity@0.0.0.language"});
    Latest const zero = latest(dir, "entity@latest", false);
    EXPECT_EQ(zero.file, "entity@0.0.0.language");
    EXPECT_EQ(zero.version, "0.0.0");
  }
  {
    TempDir dir;
    touch(dir, {"entity.dom"});
    Latest const unversioned = latest(dir, "entity@latest", false);
    EXPECT_EQ(unversioned.file, "entity.dom");
    EXPECT_EQ(unversioned.version, "");
  }
  // Beside a versioned file the unversioned one loses, whatever order the
  // files were made in.
  for (auto const& order : {std::vector<std::string>{"entity.dom", "entity@1.0.dom"},
                            std::vector<std::string>{"entity@1.0.dom", "entity.dom"}}) {
    TempDir dir;
    touch(dir, order);
    EXPECT_EQ(latest(dir, "entity@latest", false).file, "entity@1.0.dom") << order[0];
  }
  {
    // The optional language prefix; the chosen file's folder part is searched.
    TempDir dir;
    touch(dir, {"sub/english-entity@2.0.dom", "sub/entity@1.0.dom", "entity@3.0.dom"});
    ComponentSplitter splitter{{dir.path()}, true, false, "english"};
    Component component = analysed("sub/entity@latest");
    ASSERT_TRUE(splitter.add_identifier(component, dir.path()));
    EXPECT_EQ(component.filename, dir.file("sub/english-entity@2.0.dom"));
    EXPECT_EQ(component.language, "english");
    EXPECT_EQ(component.type, qor::pipeline::kDomainComponent);
  }
  {
    // The folder "nosuch" does not exist; the lookup returns false rather than throwing.
    TempDir dir;
    Component component = analysed("nosuch/entity@latest");
    ComponentSplitter splitter{{dir.path()}, true, true, ""};
    EXPECT_FALSE(splitter.add_identifier(component, dir.path()));
  }
}

TEST(LatestSearchTest, NamesAndFoldersAreLiterals) {
  TempDir dir;
  touch(dir, {"d(1)/c++-entity@1.0.dom", "d(1)/cc-entity@2.0.dom", "d[x/a.b@1.0.dom",
              "d[x/aXb@2.0.dom"});
  fs::path const parenthesised = dir.path() / "d(1)";
  ComponentSplitter splitter{{parenthesised}, true, false, ""};
  Component component = analysed("c++-entity@latest");
  zentak_test::LogCapture capture;
  ASSERT_TRUE(splitter.add_identifier(component, parenthesised));
  EXPECT_EQ(component.filename, (parenthesised / "c++-entity@1.0.dom").string());
  EXPECT_EQ(component.version, "1.0");
  std::vector<std::string> const patterns =
      with_prefix(capture.texts(qor::wlog::kTrace), "[PIPELINE]     -- Pattern:");
  // Two patterns are traced for this lookup; the second, checked below, is the .dom one. Its
  // version group is optional, so an unversioned name also matches it.
  ASSERT_EQ(patterns.size(), 2u);
  EXPECT_THAT(patterns[1], HasSubstr("/d\\(1\\)/c\\+\\+-entity(?:@(.*))?\\.dom"));

  // "." in a name is no wildcard, and "[" in a folder no bracket.
  Latest const dotted = latest(dir, "d[x/a.b@latest", false);
  EXPECT_EQ(dotted.file, "a.b@1.0.dom");
  EXPECT_EQ(dotted.version, "1.0");
}

// A path to a missing file returns false without error. An existing file throws pipeline_error,
// whose component keeps the original text and a type taken from the .dom extension. The entry
// stays an empty object in both cases.
TEST(CheckExistingPathsTest, RefusedWhenPathsAreNotAllowed) {
  TempDir dir;
  std::string const file = dir.write("entity.dom", "");
  ComponentSplitter splitter{{}, false, false, ""};
  nlohmann::json entry = nlohmann::json::object();
  Component missing = analysed(dir.file("missing.dom"));
  EXPECT_FALSE(splitter.check_existing_paths(missing, entry));
  Component existing = analysed(file);
  try {
    splitter.check_existing_paths(existing, entry);
    FAIL() << "no error";
  } catch (qor::pipeline::pipeline_error const& error) {
    EXPECT_STREQ(error.what(), "Does not have permission for file access.");
    EXPECT_EQ(error.component().original, file);
    EXPECT_EQ(error.component().type, qor::pipeline::kDomainComponent);
  }
  EXPECT_EQ(entry, nlohmann::json::object());
}

TEST(CheckExistingPathsTest, FilesAndFoldersByKind) {
  TempDir dir;
  touch(dir, {"rules/a.zek", "plain/a.txt", "plain/deeper/b.zek", "x.language", "x.app",
              "notes.txt"});
  ComponentSplitter splitter{{}, true, false, ""};
  // Each check copies the options string "{\"o\":1}" into the entry's "options" field.
  auto check = [&](std::string const& text, nlohmann::json& entry) {
    Component component(text, "{\"o\":1}");
    qor::pipeline::analyze(component);
    return splitter.check_existing_paths(component, entry);
  };
  // Expected filenames are canonical paths, so the temporary root is canonicalised too; it may
  // itself be reached through a link.
  std::string const root = fs::canonical(dir.path()).string();

  nlohmann::json rules = nlohmann::json::object();
  // A folder that holds rule sources (.zek) directly is accepted as a domain. The trailing "/." is
  // canonicalised away in filename.
  ASSERT_TRUE(check(dir.file("rules") + "/.", rules));
  EXPECT_EQ(rules, (nlohmann::json{
                       {"type", "domain"}, {"options", "{\"o\":1}"}, {"filename", root + "/rules"}}));

  // Rule sources in subfolders do not count.
  nlohmann::json plain = nlohmann::json::object();
  EXPECT_FALSE(check(dir.file("plain"), plain));
  EXPECT_EQ(plain, nlohmann::json::object());

  nlohmann::json language = nlohmann::json::object();
  // filename holds the canonical path with ".." resolved, while "original" keeps the text exactly
  // as given.
  ASSERT_TRUE(check(dir.file("plain/../x.language"), language));
  EXPECT_EQ(language["type"], "language");
  EXPECT_EQ(language["filename"], root + "/x.language");
  EXPECT_EQ(language["original"], dir.file("plain/../x.language"));

  nlohmann::json app = nlohmann::json::object();
  // An .app path still returns true, but the entry records a not_supported exception instead of a
  // filename.
  ASSERT_TRUE(check(dir.file("x.app"), app));
  EXPECT_EQ(app["exception_type"], "not_supported");
  EXPECT_EQ(app["exception_msg"], "Applications can not be filename.");
  EXPECT_FALSE(app.contains("filename"));

  nlohmann::json notes = nlohmann::json::object();
  try {
    check(dir.file("notes.txt"), notes);
    FAIL() << "no error";
  } catch (qor::pipeline::pipeline_error const& error) {
    EXPECT_STREQ(error.what(),
                 "Unkown Extensions, use one of the following [ .language, .dom, .app ]");
  }
}

// quoted wraps the text in double quotes and puts a backslash before each double quote and each
// backslash.
TEST(QuotedPathTest, EscapesQuotesAndBackslashes) {
  EXPECT_EQ(qor::pipeline::quoted("/a\"b\\c"), "\"/a\\\"b\\\\c\"");
}

}  // namespace
