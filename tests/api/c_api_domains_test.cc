// Domain descriptions, concept lists, compilation, pipeline expansion and
// version checks through the C API alone.

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/capi_domain_run.h"
#include "support/capi_engine.h"
#include "support/domfix/domain_layout.h"
#include "support/temp_dir.h"
#include "zentak/api.h"

#ifndef ZENTAK_TEST_DATA
#error "c_api_domains_test.cc needs ZENTAK_TEST_DATA, the tests' data folder"
#endif

namespace {

using zentak_test::sentinel_record;

using ConceptFunction = int (*)(char const*, char*, int*, qor_exception*);

// The record as sentinel_record() made it: nothing was written.
void expect_untouched(qor_exception const& error) {
  EXPECT_EQ(error.code, 0) << error.message;
  EXPECT_EQ(error.message[0], '#');
}

// Compiles `source` into `target` by force; the compile must succeed.
void force_compile(std::string const& source, std::string const& target) {
  std::string const options =
      nlohmann::json{{"input_files", source}, {"output_file", target}, {"force", "true"}}.dump();
  qor_exception error = sentinel_record();
  char const* const compiled = qor_api_compile_domain(options.data(), options.size(), &error);
  ASSERT_NE(compiled, nullptr) << error.message;
  EXPECT_EQ(nlohmann::json::parse(compiled)["return"], true) << compiled;
}

class CApiConceptListTest : public ::testing::Test {
 protected:
  // The name (a path without ".dom") of a domain file without captures,
  // listing the concepts of `dom_info` when given.
  std::string domain(std::string const& name, std::optional<std::string> dom_info) {
    domfix::DomainLayout layout;
    layout.captures.emplace();
    layout.dom_info = std::move(dom_info);
    layout.side_file = false;
    domfix::write_domain(layout, tmp_.file(name + ".dom"));
    return tmp_.file(name);
  }

  zentak_test::TempDir tmp_;
};

TEST_F(CApiConceptListTest, SizesAndTexts) {
  std::string const ab = domain("ab", R"({"concepts":["a","bb"]})");
  std::string const none = domain("none", std::nullopt);
  struct Case {
    ConceptFunction function;
    std::string const& domain;
    int capacity;
    int returns;
    int length_after;
    char const* written;  // null: the buffer stays untouched
  } const cases[] = {
      {qor_api_get_domain_concept_list, ab, 5, 0, 6, nullptr},
      {qor_api_get_domain_concept_list, ab, 6, 1, 4, "a,bb"},
      {qor_api_get_domain_concepts, ab, 11, 0, 12, nullptr},
      {qor_api_get_domain_concepts, ab, 12, 1, 10, R"(["a","bb"])"},
      {qor_api_get_domain_concept_list, none, 1, 1, 0, ""},
      {qor_api_get_domain_concept_list, none, 0, 0, 1, nullptr},
      {qor_api_get_domain_concept_list, none, -3, 0, 1, nullptr},
      {qor_api_get_domain_concepts, none, 3, 1, 2, "[]"},
      {qor_api_get_domain_concepts, none, 2, 0, 3, nullptr},
      {qor_api_get_domain_concepts, ab, -1, 0, 12, nullptr},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.domain << " capacity " << c.capacity);
    qor_exception error = sentinel_record();
    std::string buffer(16, '#');
    int length = c.capacity;
    EXPECT_EQ(c.function(c.domain.c_str(), buffer.data(), &length, &error), c.returns);
    EXPECT_EQ(length, c.length_after);
    std::string expected(16, '#');
    if (c.written != nullptr) {
      std::string const text = std::string(c.written) + '\0';
      expected.replace(0, text.size(), text);
    }
    EXPECT_EQ(buffer, expected);
    expect_untouched(error);
  }
}

TEST_F(CApiConceptListTest, RetryWithTheStoredSizeSucceeds) {
  std::string const ab = domain("ab", R"({"concepts":["a","bb"]})");
  for (ConceptFunction function : {qor_api_get_domain_concept_list, qor_api_get_domain_concepts}) {
    int length = 0;
    // A null buffer only asks for the size.
    EXPECT_EQ(function(ab.c_str(), nullptr, &length, nullptr), 0);
    std::string buffer(static_cast<std::size_t>(length), '#');
    EXPECT_EQ(function(ab.c_str(), buffer.data(), &length, nullptr), 1);
    EXPECT_EQ(buffer.find('\0'), static_cast<std::size_t>(length));
  }
}

TEST_F(CApiConceptListTest, NamesAreEscapedInTheArray) {
  std::string const odd = domain("odd", R"({"concepts":["a\"b","c\\d"]})");
  int length = 64;
  std::string buffer(64, '#');
  ASSERT_EQ(qor_api_get_domain_concepts(odd.c_str(), buffer.data(), &length, nullptr), 1);
  std::string const text = buffer.substr(0, static_cast<std::size_t>(length));
  EXPECT_EQ(text, R"(["a\"b","c\\d"])");
  EXPECT_EQ(nlohmann::json::parse(text), (nlohmann::json{"a\"b", "c\\d"}));
  // The list form gives them byte for byte.
  length = 64;
  ASSERT_EQ(qor_api_get_domain_concept_list(odd.c_str(), buffer.data(), &length, nullptr), 1);
  EXPECT_STREQ(buffer.c_str(), "a\"b,c\\d");
}

TEST_F(CApiConceptListTest, Failures) {
  std::string const ab = domain("ab", R"({"concepts":["a","bb"]})");
  for (ConceptFunction function : {qor_api_get_domain_concept_list, qor_api_get_domain_concepts}) {
    qor_exception error = sentinel_record();
    char buffer[8] = "#######";
    EXPECT_EQ(function(ab.c_str(), buffer, nullptr, &error), 0);
    expect_untouched(error);
    EXPECT_STREQ(buffer, "#######");

    int length = 8;
    std::string const missing = tmp_.file("nosuch");
    EXPECT_EQ(function(missing.c_str(), buffer, &length, &error), 0);
    EXPECT_EQ(error.code, 1);
    EXPECT_EQ(std::string(error.message).rfind("Cannot open domain file:", 0), 0u)
        << error.message;
    EXPECT_EQ(length, 8);
    EXPECT_STREQ(buffer, "#######");
  }
}

TEST_F(CApiConceptListTest, FilesThatAreNoDomainFilesAreErrors) {
  std::string const good = domain("good", std::nullopt);
  std::ifstream in(good + ".dom", std::ios::binary);
  std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  domfix::DomainLayout unversioned;
  unversioned.sdk_version.reset();
  unversioned.side_file = false;
  domfix::write_domain(unversioned, tmp_.file("unversioned.dom"));
  struct Case {
    char const* name;
    int code;
    char const* message;
  } const cases[] = {
      {"truncated", 3, "Damaged database "},
      {"text", 3, "Damaged database "},
      {"empty", 1, "Corrupt Domain file, Could not find version nr. "},
      {"unversioned", 1, "Corrupt Domain file, Could not find version nr. "},
  };
  tmp_.write("truncated.dom", bytes.substr(0, bytes.size() / 2));
  tmp_.write("text.dom", "John Zorvex lives in New York.");
  tmp_.write("empty.dom", "");
  for (ConceptFunction function : {qor_api_get_domain_concept_list, qor_api_get_domain_concepts}) {
    for (Case const& c : cases) {
      qor_exception error = sentinel_record();
      std::string buffer(16, '#');
      int length = 16;
      EXPECT_EQ(function(tmp_.file(c.name).c_str(), buffer.data(), &length, &error), 0) << c.name;
      EXPECT_EQ(error.code, c.code) << c.name;
      EXPECT_EQ(std::string(error.message).rfind(c.message, 0), 0u) << c.name << error.message;
      EXPECT_EQ(buffer, std::string(16, '#')) << c.name;
    }
  }
}

class CApiDomainTest : public ::testing::Test {
 protected:
  ~CApiDomainTest() override { qor_api_dec_ref(engine_, nullptr); }

  zentak_test::CApiRoot root_;
  qor_object* engine_ = root_.engine();
};

TEST_F(CApiDomainTest, FilenameAndInfo) {
  qor_exception error = sentinel_record();
  qor_object* const geo = qor_api_load_domain(engine_, "geo", "{}", 0, &error);
  ASSERT_NE(geo, nullptr) << error.message;
  std::string const expected = root_.plugins().tiny().file("geo.dom");

  std::size_t length = 0;
  EXPECT_EQ(qor_api_domain_filename(geo, nullptr, &length, &error), 0);
  ASSERT_EQ(length, expected.size());
  std::string buffer(length + 1, '#');
  EXPECT_EQ(qor_api_domain_filename(geo, buffer.data(), &length, &error), 1);
  EXPECT_EQ(buffer, expected + '\0');

  char const* const info = qor_api_domain_info(geo, &error);
  ASSERT_NE(info, nullptr);
  nlohmann::json const parsed = nlohmann::json::parse(info);
  ASSERT_TRUE(parsed.is_object()) << info;
  EXPECT_NE(std::string(info).find("geo.dom"), std::string::npos) << info;
  expect_untouched(error);

  for (qor_object* wrong : {static_cast<qor_object*>(nullptr), engine_}) {
    error = sentinel_record();
    char const* const failed = qor_api_domain_info(wrong, &error);
    ASSERT_NE(failed, nullptr);
    EXPECT_STREQ(failed, "");
    EXPECT_EQ(error.code, 1);
    EXPECT_STREQ(error.message, "Domain has not been initialized.");
    error = sentinel_record();
    length = 64;
    EXPECT_EQ(qor_api_domain_filename(wrong, buffer.data(), &length, &error), 0);
    EXPECT_STREQ(error.message, "Domain has not been initialized.");
  }
  qor_api_dec_ref(geo, nullptr);
}

TEST(CApiPipelineTest, ExpandsOverBothFoldersOfThePaths) {
  zentak_test::TempDir d1;
  zentak_test::TempDir d2;
  d1.write("x.dom", "");
  d2.write("y.dom", "");
  std::string const paths = d1.path().string() + "::" + d2.path().string();
  std::string const description = "x,y";
  qor_exception error = sentinel_record();
  char const* const text =
      qor_api_expand_pipeline(description.data(), description.size(), paths.data(), paths.size(),
                              true, false, "", 0, &error);
  expect_untouched(error);
  nlohmann::json const expanded = nlohmann::json::parse(text);
  ASSERT_EQ(expanded.size(), 2u) << text;
  EXPECT_EQ(expanded[0]["filename"], std::filesystem::canonical(d1.file("x.dom")).string());
  EXPECT_EQ(expanded[1]["filename"], std::filesystem::canonical(d2.file("y.dom")).string());
}

TEST(CApiPipelineTest, RefusalsGiveTheEmptyText) {
  zentak_test::TempDir dir;
  std::string const notes = dir.write("notes.txt", "");
  std::string const description = "x," + notes;
  std::string const paths = dir.path().string();
  // A text from an earlier expansion is emptied by the failure.
  char const* const earlier =
      qor_api_expand_pipeline("x", 1, paths.data(), paths.size(), true, false, "", 0, nullptr);
  ASSERT_STRNE(earlier, "");

  qor_exception error = sentinel_record();
  char const* const refused =
      qor_api_expand_pipeline(description.data(), description.size(), paths.data(), paths.size(),
                              true, false, "", 0, &error);
  ASSERT_NE(refused, nullptr);
  EXPECT_STREQ(refused, "");
  EXPECT_EQ(error.code, 5);
  nlohmann::json const message = nlohmann::json::parse(error.message);
  ASSERT_TRUE(message.is_object()) << error.message;
  EXPECT_EQ(message["name"], notes);
  EXPECT_EQ(message["exception_type"], "pipeline_error");
  EXPECT_TRUE(message["exception_msg"].is_string());

  error = sentinel_record();
  char const* const null_text =
      qor_api_expand_pipeline(nullptr, 3, paths.data(), paths.size(), true, false, "", 0, &error);
  EXPECT_STREQ(null_text, "");
  EXPECT_EQ(error.code, 4);
}

TEST(CApiVersionTest, Formats) {
  struct Case {
    char const* text;
    bool valid;
  } const cases[] = {{"7", true},      {"1.2", true}, {"1.2.3", true},
                     {"latest", true}, {"dev", true}, {"1.2.3.4", false},
                     {"v1", false},    {"", false},   {"1.2.3 ", false}};
  for (Case const& c : cases) {
    qor_exception error = sentinel_record();
    EXPECT_EQ(qor_api_is_valid_version_format(c.text, std::strlen(c.text), &error), c.valid)
        << c.text;
    expect_untouched(error);
  }
  // The length bounds the text.
  EXPECT_TRUE(qor_api_is_valid_version_format("1.2x", 3, nullptr));
  qor_exception error = sentinel_record();
  EXPECT_FALSE(qor_api_is_valid_version_format(nullptr, 2, &error));
  EXPECT_EQ(error.code, 4);
}

// Compile requests: failures of the request and of the sources come back as
// result text; only a JSON value of the wrong type leaves as an error.
TEST(CApiCompileTest, RequestsAndSourceErrors) {
  zentak_test::TempDir tmp;
  std::string const broken = tmp.write("broken.zek", "rule: { <\"a\" ;\n");
  std::string const target = tmp.file("x.dom");
  struct Case {
    std::string options;
    std::string source;  // the sink that holds the first error
  } const cases[] = {
      {R"({"output_file":")" + target + R"("})", "app"},
      {"not json", "app"},
      {"", "app"},
      {R"({"input_files":")" + broken + R"(","output_file":")" + target + R"("})", broken},
  };
  for (Case const& c : cases) {
    qor_exception error = sentinel_record();
    char const* const result =
        qor_api_compile_domain(c.options.data(), c.options.size(), &error);
    ASSERT_NE(result, nullptr) << c.options;
    nlohmann::json const parsed = nlohmann::json::parse(result);
    EXPECT_EQ(parsed["return"], false) << result;
    EXPECT_EQ(parsed["sink"][c.source][0]["type"], "error") << result;
    EXPECT_FALSE(std::filesystem::exists(target));
    expect_untouched(error);
  }
  char const wrong_type[] = R"({"zek_base64":5})";
  qor_exception error = sentinel_record();
  EXPECT_EQ(qor_api_compile_domain(wrong_type, std::strlen(wrong_type), &error), nullptr);
  EXPECT_EQ(error.code, 2);
  EXPECT_NE(std::string(error.message).find("type must be string"), std::string::npos)
      << error.message;
  EXPECT_EQ(qor_api_compile_domain(nullptr, 4, &error), nullptr);
  EXPECT_EQ(error.code, 4);
}

// geo.zek compiled over the installation's own geo.dom, so that loading
// "geo" finds the compiled domain and nothing else.
TEST(CApiCompileTest, GeoFromItsSourceEndToEnd) {
  zentak_test::CApiRoot root;
  std::string const options =
      nlohmann::json{{"input_files", std::string(ZENTAK_TEST_DATA) + "/geo.zek"},
                     {"output_file", root.plugins().tiny().file("geo.dom")}}
          .dump();
  qor_exception error = sentinel_record();
  char const* const compiled = qor_api_compile_domain(options.data(), options.size(), &error);
  ASSERT_NE(compiled, nullptr) << error.message;
  nlohmann::json const rendering = nlohmann::json::parse(compiled);
  EXPECT_EQ(rendering["return"], true) << compiled;
  EXPECT_EQ(rendering["sink"], nlohmann::json::object()) << compiled;

  qor_object* const engine = root.engine();
  {
    zentak_test::CApiDomainRun const run(engine, "geo");
    ASSERT_TRUE(run.ok());
    std::string const& document = run.json();
    EXPECT_NE(document.find(R"([2,0,11,"Person",{}])"), std::string::npos) << document;
    EXPECT_NE(document.find(R"([2,21,29,"City",{"kind":["city"]}])"), std::string::npos)
        << document;

    char const* const info = qor_api_domain_info(run.domain(), &error);
    ASSERT_NE(info, nullptr) << error.message;
    nlohmann::json const dom = nlohmann::json::parse(info)["dom"];
    EXPECT_EQ(dom["sdk_version"], "3.1.2") << info;
    EXPECT_EQ(dom["rules"], 1) << info;
    EXPECT_EQ(dom["concepts"], nlohmann::json::parse(R"(["City","Person"])")) << info;
    EXPECT_EQ(dom["lexicons"], nlohmann::json::parse(R"({"entries":1,"literal":1})")) << info;
  }
  qor_api_dec_ref(engine, nullptr);
}

// Two builds of one domain file within one second, the second even given the
// first one's modification time to the nanosecond: the next load of the name
// runs the second build, and the name it was loaded by releases it.
TEST(CApiCompileTest, ARebuildIsSeenWhateverItsTime) {
  zentak_test::CApiRoot root;
  zentak_test::TempDir tmp;
  std::string const target = root.plugins().tiny().file("t.dom");
  auto compile = [&](char const* concept) {
    force_compile(tmp.write("t.zek", std::string("rule: { \"John\" } = ") + concept + ";\n"),
                  target);
  };
  auto modification_time = [&] {
    struct stat status {};
    EXPECT_EQ(::stat(target.c_str(), &status), 0);
    return status.st_mtim;
  };

  qor_object* const engine = root.engine();
  compile("First");
  timespec const first_build = modification_time();
  {
    zentak_test::CApiDomainRun const run(engine, "t");
    ASSERT_TRUE(run.ok());
    EXPECT_NE(run.json().find(R"(,"First",)"), std::string::npos) << run.json();
  }
  compile("Second");
  timespec const times[2] = {first_build, first_build};
  ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), times, 0), 0);
  {
    zentak_test::CApiDomainRun const run(engine, "t");
    ASSERT_TRUE(run.ok());
    EXPECT_NE(run.json().find(R"(,"Second",)"), std::string::npos) << run.json();
    EXPECT_EQ(run.json().find(R"(,"First",)"), std::string::npos) << run.json();
  }

  qor_exception error = sentinel_record();
  EXPECT_TRUE(qor_api_engine_release_domain(engine, "t", 1, &error));
  EXPECT_FALSE(qor_api_engine_release_domain(engine, "t", 1, &error));
  EXPECT_FALSE(qor_api_engine_release_domain(engine, "nope", 4, &error));
  expect_untouched(error);
  qor_api_dec_ref(engine, nullptr);
}

// The outputs that name rules after their sources: the debug flag
// "rule_info" is the analyzer's, the profiler the document's.
struct RuleNameOutput {
  char const* analyzer;
  char const* document;
  char const* (*text)(qor_object*, std::size_t*, qor_exception*);
};

RuleNameOutput const kRuleNameOutputs[] = {
    {R"({"language":"tiny","dbg":"rule_info"})", "{}", qor_api_get_result_json_buffer},
    {R"({"language":"tiny"})", R"({"profiler":"true"})", qor_api_get_profiling_json_buffer},
};

// The text of `output` after the domain `held` of `engine` ran.
std::string rule_names_text(qor_object* engine, qor_object* held, RuleNameOutput const& output) {
  qor_exception error = sentinel_record();
  qor_object* const analyzer = qor_api_get_analyzer(engine, output.analyzer, 0, &error);
  EXPECT_NE(analyzer, nullptr) << error.message;
  qor_object* const result = qor_api_analyze_document(
      analyzer, zentak_test::kTinyPersonAndCity, std::strlen(zentak_test::kTinyPersonAndCity),
      output.document, 0, &error);
  EXPECT_NE(result, nullptr) << error.message;
  EXPECT_EQ(qor_api_domain_process(held, result, &error), result) << error.message;
  std::size_t length = 0;
  char const* const buffer = output.text(result, &length, &error);
  EXPECT_NE(buffer, nullptr) << error.message;
  std::string const json = buffer == nullptr ? "" : std::string(buffer, length);
  qor_api_dec_ref(result, nullptr);
  qor_api_dec_ref(analyzer, nullptr);
  return json;
}

// A domain held while it is rebuilt by force from a source of the same name
// in another folder never names its rules, under "rule_info" or in the
// profile, after the other source, which the side file the rebuild wrote
// lists under the same source id: one that named them before the rebuild
// keeps its own source, one first asked after it keeps the names its own
// rows give.
TEST(CApiCompileTest, AHeldDomainNamesItsOwnSources) {
  zentak_test::CApiRoot root;
  zentak_test::TempDir tmp;
  std::string const target = root.plugins().tiny().file("t.dom");
  auto compile = [&](char const* folder) {
    std::filesystem::create_directories(tmp.path() / folder);
    force_compile(tmp.write(std::string(folder) + "/t.zek", "rule: { \"John\" } = First;\n"),
                  target);
  };
  // Each engine holds its own load of the first build.
  qor_object* const asked_engine = root.engine();
  qor_object* const unasked_engine = root.engine();
  compile("held_build");
  qor_exception error = sentinel_record();
  qor_object* const asked = qor_api_load_domain(asked_engine, "t", "{}", 0, &error);
  ASSERT_NE(asked, nullptr) << error.message;
  qor_object* const unasked = qor_api_load_domain(unasked_engine, "t", "{}", 0, &error);
  ASSERT_NE(unasked, nullptr) << error.message;
  for (RuleNameOutput const& output : kRuleNameOutputs) {
    SCOPED_TRACE(output.analyzer + std::string(" ") + output.document);
    std::string const json = rule_names_text(asked_engine, asked, output);
    EXPECT_NE(json.find("held_build/t.zek"), std::string::npos) << json;
  }
  compile("next_build");

  for (RuleNameOutput const& output : kRuleNameOutputs) {
    SCOPED_TRACE(output.analyzer + std::string(" ") + output.document);
    std::string const kept = rule_names_text(asked_engine, asked, output);
    EXPECT_NE(kept.find("held_build/t.zek"), std::string::npos) << kept;
    EXPECT_EQ(kept.find("next_build"), std::string::npos) << kept;
    std::string const own_names = rule_names_text(unasked_engine, unasked, output);
    EXPECT_NE(own_names.find("t.zek"), std::string::npos) << own_names;
    EXPECT_EQ(own_names.find("next_build"), std::string::npos) << own_names;
  }
  for (qor_object* handle : {asked, unasked, asked_engine, unasked_engine}) {
    qor_api_dec_ref(handle, nullptr);
  }
}

// Rules are named after their sources only by a side file that can be read:
// one that cannot (a FIFO, which is never waited on, a file that holds no
// database, a folder) counts as none, and the run goes on with the short
// names, which do not hold the source's whole path.
TEST(CApiCompileTest, AnUnreadableSideFileLeavesShortRuleNames) {
  zentak_test::CApiRoot root;
  zentak_test::TempDir tmp;
  std::string const target = root.plugins().tiny().file("t.dom");
  std::string const side_file = target + "_inc";
  std::filesystem::create_directories(tmp.path() / "a" / "b");
  std::string const source = tmp.write("a/b/t.zek", "rule: { \"John\" } = First;\n");
  force_compile(source, target);
  std::filesystem::rename(side_file, tmp.file("built.dom_inc"));

  struct Case {
    char const* name;
    void (*plant)(std::string const& side_file, std::string const& built);
    bool full_names;
  } const cases[] = {
      {"as built",
       [](std::string const& side, std::string const& built) {
         std::filesystem::copy_file(built, side);
       },
       true},
      {"none", [](std::string const&, std::string const&) {}, false},
      {"a FIFO",
       [](std::string const& side, std::string const&) {
         ASSERT_EQ(::mkfifo(side.c_str(), 0600), 0) << std::strerror(errno);
       },
       false},
      {"no database",
       [](std::string const& side, std::string const&) {
         std::ofstream(side, std::ios::binary) << std::string(4096, 'x');
       },
       false},
      {"a folder",
       [](std::string const& side, std::string const&) {
         std::filesystem::create_directory(side);
       },
       false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(side_file);
    c.plant(side_file, tmp.file("built.dom_inc"));
    // A new engine each time: a load reads its side file once.
    qor_object* const engine = root.engine();
    qor_exception error = sentinel_record();
    qor_object* const domain = qor_api_load_domain(engine, "t", "{}", 0, &error);
    ASSERT_NE(domain, nullptr) << error.message;
    for (RuleNameOutput const& output : kRuleNameOutputs) {
      SCOPED_TRACE(output.analyzer + std::string(" ") + output.document);
      std::string const json = rule_names_text(engine, domain, output);
      EXPECT_NE(json.find("t.zek"), std::string::npos) << json;
      EXPECT_EQ(json.find(std::filesystem::canonical(source).string()) != std::string::npos,
                c.full_names)
          << json;
    }
    qor_api_dec_ref(domain, nullptr);
    qor_api_dec_ref(engine, nullptr);
  }
  std::filesystem::remove_all(side_file);
}

// A syntax check ("parse_only") builds nothing: it reports success, makes no
// domain file where there was none and leaves the one there, and its side
// file, byte for byte as they were, by force too.
TEST(CApiCompileTest, AParseOnlyCheckWritesNoDomain) {
  zentak_test::CApiRoot root;
  zentak_test::TempDir tmp;
  std::string const source =
      tmp.write("po.zek", "lexicon:{ dog } = Animal; rule:{ <\"the\"> Animal } = TheAnimal;\n");
  std::string const target = root.plugins().tiny().file("po.dom");
  std::string const side_file = target + "_inc";
  auto check = [&](bool force) {
    nlohmann::json options{{"input_files", source}, {"output_file", target}, {"parse_only", "true"}};
    if (force) options["force"] = "true";
    std::string const text = options.dump();
    qor_exception error = sentinel_record();
    char const* const checked = qor_api_compile_domain(text.data(), text.size(), &error);
    EXPECT_NE(checked, nullptr) << error.message;
    if (checked != nullptr) {
      EXPECT_EQ(nlohmann::json::parse(checked)["return"], true) << checked;
    }
  };
  auto bytes = [](std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };

  for (bool force : {false, true}) {
    SCOPED_TRACE(force ? "force" : "incremental");
    check(force);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(side_file));
  }
  force_compile(source, target);
  std::string const domain = bytes(target);
  std::string const side = bytes(side_file);
  for (bool force : {false, true}) {
    SCOPED_TRACE(force ? "force" : "incremental");
    check(force);
    EXPECT_EQ(bytes(target), domain);
    EXPECT_EQ(bytes(side_file), side);
  }
  qor_object* const engine = root.engine();
  qor_exception error = sentinel_record();
  qor_object* const loaded = qor_api_load_domain(engine, "po", "{}", 0, &error);
  ASSERT_NE(loaded, nullptr) << error.message;
  char const* const info = qor_api_domain_info(loaded, &error);
  EXPECT_EQ(nlohmann::json::parse(info)["dom"]["rules"], 1) << info;
  qor_api_dec_ref(loaded, nullptr);
  qor_api_dec_ref(engine, nullptr);
}

// Threads load, run and release a domain while another rebuilds it from one
// source and then the other, each build renamed over the last: every run
// reads one whole build (one build's concept list over the other's rules
// would find nothing), and once the builds stop the engine serves the last
// one, also to the thread that kept its cached domain.
TEST(CApiCompileThreadsTest, ALoadDuringARebuildReadsOneWholeBuild) {
  zentak_test::CApiRoot root;
  zentak_test::TempDir tmp;
  std::string const target = root.plugins().tiny().file("t.dom");
  char const* const concepts[] = {"First", "Second"};
  std::string options[2];
  for (int i = 0; i < 2; ++i) {
    std::string const source =
        tmp.write(std::string(concepts[i]) + ".zek",
                  std::string("rule: { \"John\" } = ") + concepts[i] + ";\n");
    options[i] =
        nlohmann::json{{"input_files", source}, {"output_file", target}, {"force", "true"}}.dump();
  }
  auto compile = [&](int build) {
    qor_exception error = sentinel_record();
    char const* const compiled =
        qor_api_compile_domain(options[build].data(), options[build].size(), &error);
    ASSERT_NE(compiled, nullptr) << error.message;
    EXPECT_EQ(nlohmann::json::parse(compiled)["return"], true) << compiled;
  };
  compile(0);

  // The loaders go on until the builder has replaced the file this often,
  // so that loads and builds overlap whatever their speeds.
  constexpr int kLoaders = 3;
  constexpr int kRunsEach = 150;
  constexpr int kMinBuilds = 20;
  qor_object* const engine = root.engine();
  std::atomic<int> builds{1};
  std::atomic<int> loaders_left{kLoaders};
  int last_build = 0;
  std::thread builder([&] {
    for (int i = 1; loaders_left.load() > 0; ++i) {
      compile(i % 2);
      last_build = i % 2;
      ++builds;
    }
  });
  // Per loader: runs that found neither build's concept, and both.
  std::vector<int> runs(kLoaders), empty(kLoaders), mixed(kLoaders);
  std::vector<std::thread> loaders;
  for (int t = 0; t < kLoaders; ++t) {
    loaders.emplace_back([&, t] {
      for (; runs[t] < kRunsEach || builds.load() < kMinBuilds; ++runs[t]) {
        {
          zentak_test::CApiDomainRun const run(engine, "t");
          if (!run.ok()) break;
          bool const first = run.json().find(R"(,"First",)") != std::string::npos;
          bool const second = run.json().find(R"(,"Second",)") != std::string::npos;
          empty[t] += !first && !second;
          mixed[t] += first && second;
        }
        // The first loader keeps the engine's cached domain.
        if (t == 0) continue;
        qor_exception error = sentinel_record();
        qor_api_engine_release_domain(engine, "t", 1, &error);
        EXPECT_EQ(error.code, 0) << error.message;
      }
      --loaders_left;
    });
  }
  for (std::thread& loader : loaders) loader.join();
  builder.join();
  for (int t = 0; t < kLoaders; ++t) {
    EXPECT_GE(runs[t], kRunsEach) << "loader " << t;
    EXPECT_EQ(empty[t], 0) << "loader " << t << ", of " << runs[t] << " runs";
    EXPECT_EQ(mixed[t], 0) << "loader " << t << ", of " << runs[t] << " runs";
  }
  {
    zentak_test::CApiDomainRun const run(engine, "t");
    ASSERT_TRUE(run.ok());
    EXPECT_NE(run.json().find(std::string(",\"") + concepts[last_build] + "\","),
              std::string::npos)
        << run.json();
    EXPECT_EQ(run.json().find(std::string(",\"") + concepts[1 - last_build] + "\","),
              std::string::npos)
        << run.json();
  }
  qor_api_dec_ref(engine, nullptr);
}

// A domain exports what its information lists under "concepts", else what
// its own rules make: naming a dependency runs the dependency first, but
// does not export its concepts. A domain whose sources hold no statement is
// no exception, in either direction.
TEST(CApiCompileTest, ADependencysConceptsAreExportedOnlyWhenListed) {
  zentak_test::CApiRoot root;
  zentak_test::TempDir tmp;
  auto const& tiny = root.plugins().tiny();
  force_compile(tmp.write("dep.zek", "rule: { \"John\" } = DepPerson;\n"), tiny.file("dep.dom"));
  char const* const sources[] = {"", "// no statement\n", "rule: { \"York\" } = Place;\n"};
  struct Info {
    char const* text;
    bool exports_dep_person;
  } const infos[] = {
      {R"({"dependencies":["dep"]})", false},
      {R"({"dependencies":["dep"],"concepts":["DepPerson","Place"]})", true},
  };
  qor_object* const engine = root.engine();
  int domains = 0;
  for (char const* source : sources) {
    for (Info const& info : infos) {
      SCOPED_TRACE(testing::Message() << "source \"" << source << "\", " << info.text);
      std::string const name = "main" + std::to_string(domains++);
      force_compile(tmp.write(name + ".zek", source), tiny.file(name + ".dom"));
      std::ofstream(tiny.file(name + ".dom_info")) << info.text;
      zentak_test::CApiDomainRun const run(engine, name.c_str());
      ASSERT_TRUE(run.ok());
      EXPECT_EQ(run.json().find(R"([2,0,4,"DepPerson",{}])") != std::string::npos,
                info.exports_dep_person)
          << run.json();
      // The domain's own rule is exported either way: it is listed or the
      // filter is made from the domain's own concepts.
      EXPECT_EQ(run.json().find(R"([2,25,29,"Place",{}])") != std::string::npos,
                std::string(source).find("Place") != std::string::npos)
          << run.json();
    }
  }
  qor_api_dec_ref(engine, nullptr);
}

}  // namespace
