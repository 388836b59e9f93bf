/*
 * Tests how a domain name or path is resolved to its .dom file and its .dom_info information, how
 * that information is read or rejected, and how concept names are taken from it and from the
 * captures stored in the domain file. A fixture writes domains into a temporary folder that serves
 * as the only search path. Each test then checks the JSON returned, the filter contents or the
 * exact error text. Error messages are compared whole, including their missing spaces, so changing
 * their wording breaks these tests.
 */
#include "domain/domain_info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "afst/store.h"
#include "domain/output_filter.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "support/domain_folder.h"
#include "support/domfix/domain_layout.h"
#include "support/error_text.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

namespace core = qor::core;
namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Copies the filter in its iteration order; the expected lists below are in byte order.
std::vector<std::string> names(std::shared_ptr<qor::OutputFilter> const& filter) {
  return {filter->begin(), filter->end()};
}

using zentak_test::error_of;

class DomainInfoTest : public ::testing::Test {
 protected:
  // A domain file whose capture names are `captures`, with an information
  // file when `dom_info` is set.
  std::string domain(std::string const& name, qor::compiler::Id2Info captures,
                     std::optional<std::string> dom_info = std::nullopt) {
    domfix::DomainLayout layout;
    layout.captures = std::move(captures);
    layout.dom_info = std::move(dom_info);
    layout.side_file = false;
    std::string const path = d_.file(name + ".dom");
    domfix::write_domain(layout, path);
    return path;
  }

  zentak_test::TempDir tmp_;
  // This is the domains folder under the temporary directory, and paths_ makes it the single
  // folder searched by name.
  zentak_test::DomainFolder d_{tmp_.path() / "domains"};
  std::vector<fs::path> paths_{d_.path()};
};

TEST_F(DomainInfoTest, FoldersAndSearchedNames) {
  fs::path const folder = d_.path() / "built";
  fs::create_directories(folder);
  // A folder stands for the domain.dom inside it, and dom_info_filename is reported even before
  // that file exists, with dom_info null.
  zentak_test::DomainFolder::make_store((folder / "domain.dom").string());
  EXPECT_EQ(core::get_domain_info(folder.string(), paths_),
            json::parse(R"({"dom":{"dom_filename":")" + (folder / "domain.dom").string() +
                        R"(","dom_info_filename":")" + (folder / "domain.dom_info").string() +
                        R"("},"dom_info":null})"));
  d_.write("built/domain.dom_info", R"({"concepts":"A"})");
  EXPECT_EQ(core::get_domain_info(folder.string(), paths_)["dom_info"], json::parse(R"({"concepts":"A"})"));

  std::string const geo = d_.add("geo", "");
  // A domain found by name with empty information reports only dom_filename.
  EXPECT_EQ(core::get_domain_info("geo", paths_),
            json::parse(R"({"dom":{"dom_filename":")" + geo + R"("},"dom_info":null})"));
  std::string const city = d_.add("city", R"({"instances":true})");
  json const info = core::get_domain_info("city", paths_);
  EXPECT_EQ(info["dom"]["dom_filename"], city);
  EXPECT_EQ(info["dom"]["dom_info_filename"], d_.file("city.dom_info"));
  EXPECT_EQ(info["dom_info"]["instances"], true);

  EXPECT_EQ(error_of([&] { core::get_domain_info("nosuch", paths_); }),
            "Domain file not found. nosuch");
  // The name is appended right after the message, so an empty name leaves a trailing space.
  EXPECT_EQ(error_of([&] { core::get_domain_info("", paths_); }), "Domain file not found. ");
  d_.add("bad", "{");
  // Only the prefix is checked, because the parser's own text follows the path.
  EXPECT_THAT(error_of([&] { core::get_domain_info("bad", paths_); }),
              ::testing::StartsWith("Invalid dom_info file." + d_.file("bad.dom_info")));

  // Existing paths stand for themselves, whatever they are.
  EXPECT_EQ(core::get_domain_filename(folder.string(), paths_), folder.string());
  EXPECT_EQ(core::get_domain_filename("geo", paths_), geo);
}

TEST_F(DomainInfoTest, InformationFiles) {
  std::string const blank = tmp_.write("blank.dom_info", "  \n\t \n");
  // load_dom_info takes the .dom path and reads blank.dom_info beside it. Whitespace gives a null
  // value there, while add_dom_info_from_file rejects the same file and echoes its content at the
  // end of the message.
  EXPECT_TRUE(core::load_dom_info(tmp_.file("blank.dom"))->is_null());
  json document;
  std::string const message = error_of([&] { core::add_dom_info_from_file(blank, document); });
  EXPECT_THAT(message, ::testing::StartsWith("Invalid dom_info file." + blank + ", invalid json:"));
  EXPECT_THAT(message, ::testing::EndsWith("\n  \n\t \n"));

  tmp_.write("bad.dom_info", " {\"a\": } ");
  // The extension is swapped, so bad.x leads to bad.dom_info, and this reader words the error
  // differently.
  EXPECT_EQ(error_of([&] { core::load_dom_info(tmp_.file("bad.x")); }),
            "Invalid json config file :" + tmp_.file("bad.dom_info"));
  {
    zentak_test::LogCapture log;
    // A missing file is not an error here: the result is nullptr plus one warning naming the
    // .dom_info path, whereas add_dom_info_from_file below throws instead.
    EXPECT_EQ(core::load_dom_info(tmp_.file("none.dom")), nullptr);
    EXPECT_THAT(log.texts(qor::wlog::kWarning),
                ElementsAre("Domain info file NOT FOUND: " + tmp_.file("none.dom_info")));
  }
  EXPECT_EQ(error_of([&] { core::add_dom_info_from_file(tmp_.file("none.dom_info"), document); }),
            "dom_info file not found." + tmp_.file("none.dom_info"));
  // Nesting: up to the limit read, beyond it refused before anything
  // recurses over it (the domain information is written out whole).
  auto const nested = [](int levels) {
    // levels counts the outer object, so nested(3) is {"concepts":[[]]}, an object holding two
    // arrays.
    return "{\"concepts\":" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  core::add_dom_info_from_file(tmp_.write("flat.dom_info", nested(qor::core::kMaxDomInfoNesting)),
                               document);
  EXPECT_TRUE(document["dom_info"].contains("concepts"));
  EXPECT_TRUE(core::load_dom_info(tmp_.file("flat.dom"))->contains("concepts"));
  // One level past the limit and a far deeper input must both give the same refusal.
  for (int levels : {qor::core::kMaxDomInfoNesting + 1, 100000}) {
    std::string const deep = tmp_.write("deep.dom_info", nested(levels));
    EXPECT_EQ(error_of([&] { core::add_dom_info_from_file(deep, document); }),
              "Invalid dom_info file." + deep + ", nested deeper than 100 levels.");
    EXPECT_EQ(error_of([&] { core::load_dom_info(tmp_.file("deep.dom")); }),
              "Invalid json config file :" + deep);
  }

  // The domain file is named after the information file, or keeps its own
  // name with the extension ".dom".
  std::string const info = tmp_.write("geo.dom_info", R"({"x":1})");
  json fresh;
  core::add_dom_info_from_file(info, fresh);
  EXPECT_EQ(fresh, json::parse(R"({"dom":{"dom_filename":")" + tmp_.file("geo.dom") +
                               R"(","dom_info_filename":")" + info + R"("},"dom_info":{"x":1}})"));
  json named = {{"dom", {{"dom_filename", "/d/other.zip"}}}};
  core::add_dom_info_from_file(info, named);
  EXPECT_EQ(named["dom"]["dom_filename"], "/d/other.dom");
}

TEST_F(DomainInfoTest, ListedConcepts) {
  struct Case {
    char const* value;
    std::vector<std::string> document_form;  // empty: the error
    std::vector<std::string> file_form;
    char const* error;
  };
  // The document form adds Sentence to the listed names; the file form does not. A comma list is
  // split without trimming, so "Person, Place" keeps " Place", which sorts before Person because a
  // space precedes letters. An object contributes its values.
  std::vector<Case> const cases = {
      {R"("Person,Place")", {"Person", "Place", "Sentence"}, {"Person", "Place"}, ""},
      {R"(["Person","Place"])", {"Person", "Place", "Sentence"}, {"Person", "Place"}, ""},
      {R"({"a":"Person","b":"Place"})", {"Person", "Place", "Sentence"}, {"Person", "Place"}, ""},
      {R"("Person, Place")", {" Place", "Person", "Sentence"}, {" Place", "Person"}, ""},
      {"[]", {"Sentence"}, {}, ""},
      {"null", {"Sentence"}, {}, ""},
      {"[1]", {}, {}, "type must be string, but is number"},
      {"true", {}, {}, "type must be string, but is boolean"},
  };
  for (Case const& c : cases) {
    std::string const text = std::string(R"({"concepts":)") + c.value + "}";
    tmp_.write("c.dom_info", text);
    // This is the same JSON the file holds, wrapped under dom_info as a loaded document is.
    auto const document = std::make_shared<json>(json{{"dom_info", json::parse(text)}});
    // A non-empty error marks a case that both forms must reject with that text.
    if (*c.error != '\0') {
      EXPECT_THAT(error_of([&] { core::get_dom_info_concepts(document); }),
                  ::testing::HasSubstr(c.error))
          << text;
      // Given the .dom path, the file form reads the c.dom_info written above.
      EXPECT_THAT(error_of([&] { core::get_dom_info_concepts(fs::path(tmp_.file("c.dom"))); }),
                  ::testing::HasSubstr(c.error))
          << text;
      continue;
    }
    EXPECT_EQ(names(core::get_dom_info_concepts(document)), c.document_form) << text;
    EXPECT_EQ(names(core::get_dom_info_concepts(fs::path(tmp_.file("c.dom")))), c.file_form) << text;
  }
  // Nothing listed: nothing, not even "Sentence".
  for (char const* text : {"null", R"({"dom_info":null})", R"({"dom_info":{"x":1}})", "[1]"}) {
    EXPECT_THAT(names(core::get_dom_info_concepts(std::make_shared<json>(json::parse(text)))),
                IsEmpty())
        << text;
  }
  // A null pointer is treated like a document with nothing listed.
  EXPECT_THAT(names(core::get_dom_info_concepts(std::shared_ptr<json>())), IsEmpty());
}

TEST_F(DomainInfoTest, CaptureNames) {
  std::string const captures =
      domain("captures", qor::compiler::Id2Info{
                             {"Person", {4}}, {"$x", {1}}, {"_y", {2}}, {"::zek::z", {3}}});
  // With true, only Person of the four captures remains. With false, all four return in byte
  // order: $x, ::zek::z, Person, _y.
  EXPECT_THAT(core::get_domain_concepts(captures, true), ElementsAre("Person"));
  EXPECT_THAT(core::get_domain_concepts(captures, false),
              ElementsAre("$x", "::zek::z", "Person", "_y"));
  auto const filter_of = [](std::string const& file) {
    return core::get_output_filter(qor::afst::serialization::open_file(file), file);
  };
  EXPECT_THAT(names(filter_of(captures)), ElementsAre("Person"));

  // Listed concepts and capture names together.
  std::string const both =
      domain("both", qor::compiler::Id2Info{{"Person", {4}}}, R"({"concepts":"Place"})");
  // Here the listed Place and the capture Person are merged.
  EXPECT_THAT(core::get_domain_concepts(both, true), ElementsAre("Person", "Place"));
  EXPECT_THAT(names(filter_of(both)), ElementsAre("Person", "Place"));

  std::string const none = domain("none", qor::compiler::Id2Info{});
  // No captures and no information give no filter at all, not an empty one.
  EXPECT_EQ(filter_of(none), nullptr);
  // The capture names come from the file as it was opened, whatever is
  // renamed over its name since.
  auto const opened = qor::afst::serialization::open_file(captures);
  fs::rename(none, captures);
  EXPECT_THAT(names(core::get_output_filter(opened, captures)), ElementsAre("Person"));
  // Opening by name now reads the capture-less file, so its filter is null.
  EXPECT_EQ(filter_of(captures), nullptr);
  // A file that is no store is no domain file without captures.
  std::string const text = d_.file("text.dom");
  d_.write("text.dom", "not a database, long enough to be read as one......................");
  d_.write("text.dom_info", R"({"concepts":["A"]})");
  // rfind at position 0 tests only the prefix, since more text follows the path.
  EXPECT_EQ(error_of([&] { core::get_domain_concepts(text, true); })
                .rfind("Damaged database " + text, 0),
            0u);

  // A missing file gives this message, with no space before the path.
  EXPECT_EQ(error_of([&] { core::get_domain_concepts(d_.file("gone.dom"), true); }),
            "Cannot open domain file:" + d_.file("gone.dom"));
}

TEST_F(DomainInfoTest, ConceptListsOfSeveralDomains) {
  // get_domain_list_concepts takes no search paths, and these variables point it at the temporary
  // folders the domains below are written to.
  zentak_test::ScopedEnv root("ZENTAK_ROOT", tmp_.path().c_str());
  zentak_test::ScopedEnv dapset("ZENTAK_DAPSET", d_.path().c_str());
  // a lists its concepts, so its captures are not read; b lists none.
  domain("a", qor::compiler::Id2Info{{"Hidden", {4}}}, R"({"concepts":"Person"})");
  domain("b", qor::compiler::Id2Info{{"Place", {4}}, {"_y", {5}}});
  // a is named twice but contributes once; a's capture Hidden is absent, and b's _y is dropped.
  EXPECT_THAT(core::get_domain_list_concepts("a,b,a", true), ElementsAre("Person", "Place"));
  // With false, _y is kept.
  EXPECT_THAT(core::get_domain_list_concepts("b", false), ElementsAre("Place", "_y"));
  // An empty item between commas fails the whole list with the empty-name message.
  EXPECT_EQ(error_of([&] { core::get_domain_list_concepts("a,,b", true); }),
            "Domain file not found. ");
}

}  // namespace
