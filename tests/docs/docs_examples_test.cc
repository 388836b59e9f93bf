// The examples of the pages under docs/ run as written, so that the pages
// cannot drift from the code. Each page is read from top to bottom over its
// own copy of the tiny installation; fenced blocks whose info string begins
// with one of these words are taken, all others are prose:
//
//   ```file dapset/mini.language    written to that path below the root
//   ```run                          each line a command run in dapset/, a
//                                   leading "zentak_lexicon" being the
//                                   build's program; all must succeed
//   ```zek [language=L] [file=F]    a rule source, written to F (default
//                                   "example.zek") in the page's work
//                                   folder and compiled with "unit_test" and
//                                   "language" L (default "tiny"): the
//                                   compilation succeeds, and it has at
//                                   least one "@test", all of which pass
//   ```compile                      compile options (JSON), run in the work
//                                   folder with ZENTAK_ROOT naming the copy:
//                                   the compilation succeeds
//   ```analyse [language=L] [K=V]   a document analysed by an analyzer of
//                                   language L (default "tiny") over the
//                                   copy, with the document options K=V
//                                   (as "input_type=json")
//   ```identify answer=A            a text whose language the identifier of
//                                   an engine over the copy names A (its
//                                   long name, as "english")
//   ```tokens                       token records of the results JSON, one a
//                                   line, that the analysis before gives,
//                                   each in full; every analysis is
//                                   followed by such a block
//
// The expected concepts stand in the examples themselves, as "@expected"
// decorators that the compiler's rule tests check.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/docs_blocks.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/tiny_dapset_copy.h"
#include "zentak/api.h"

#if !defined(ZENTAK_DOCS) || !defined(ZENTAK_TINY_DAPSET) || !defined(ZENTAK_LEXICON_TOOL)
#error "docs_examples_test.cc needs ZENTAK_DOCS, ZENTAK_TINY_DAPSET and ZENTAK_LEXICON_TOOL"
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using Block = zentak_test::DocsBlock;
using zentak_test::docs_argument;

struct DocsHandleRelease {
  void operator()(qor_object* handle) const {
    qor_exception error = {0, {0}};
    qor_api_dec_ref(handle, &error);
  }
};
using DocsHandle = std::unique_ptr<qor_object, DocsHandleRelease>;

// The page's installation root, work folder and the state of its run.
class PageRun {
 public:
  explicit PageRun(fs::path page) : page_(std::move(page)) {
    zentak_test::copy_tiny_dapset(root() / "dapset");
    fs::create_directories(root() / "dapset" / "zentak");
    fs::create_directories(work());
  }

  ~PageRun() { expect_analysis_checked(); }

  void run(Block const& block) {
    std::string const where = page_.filename().string() + ":" + std::to_string(block.line);
    if (block.kind == "file") {
      ASSERT_EQ(block.arguments.size(), 1u) << where << ": ```file <path>";
      fs::path const path = root() / block.arguments[0];
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << block.text;
    } else if (block.kind == "run") {
      run_commands(block, where);
    } else if (block.kind == "zek") {
      check_example(block, where);
    } else if (block.kind == "analyse") {
      analyse(block, where);
    } else if (block.kind == "tokens") {
      check_tokens(block, where);
    } else if (block.kind == "identify") {
      identify(block, where);
    } else {
      json const options = json::parse(block.text, nullptr, false);
      ASSERT_TRUE(options.is_object()) << where << ": the compile options are no JSON object";
      json const result = compile(options);
      EXPECT_EQ(result.value("return", false), true) << where << "\n" << result.dump(1);
    }
  }

 private:
  fs::path root() const { return tmp_.path() / "root"; }
  fs::path work() const { return tmp_.path() / "work"; }

  void run_commands(Block const& block, std::string const& where) {
    std::istringstream lines(block.text);
    for (std::string line; std::getline(lines, line);) {
      if (line.empty()) continue;
      std::string command = line;
      std::string const tool = "zentak_lexicon";
      if (command.rfind(tool, 0) == 0) {
        command = fs::absolute(ZENTAK_LEXICON_TOOL).string() + command.substr(tool.size());
      }
      std::string const shell = "cd '" + (root() / "dapset").string() + "' && " + command;
      EXPECT_EQ(std::system(shell.c_str()), 0) << where << ": " << line;
    }
  }

  void check_example(Block const& block, std::string const& where) {
    std::string const name = docs_argument(block, "file", "example.zek");
    std::string const source = (work() / name).string();
    std::ofstream(source, std::ios::binary) << block.text;
    json const result = compile({{"input_files", source},
                                 {"output_file", (work() / "example.dom").string()},
                                 {"language", docs_argument(block, "language", "tiny")},
                                 {"unit_test", "true"},
                                 {"force", "true"}});
    std::string const shown = "\n" + block.text + result.dump(1);
    EXPECT_EQ(result.value("return", false), true) << where << shown;
    std::size_t tests = 0;
    for (std::size_t at = block.text.find("@test:"); at != std::string::npos;
         at = block.text.find("@test:", at + 1)) {
      ++tests;
    }
    std::size_t passed = 0;
    for (json const& record : result.value("sink", json::object()).value(source, json::array())) {
      if (record.value("msg", "").rfind("@test(ok):", 0) == 0) ++passed;
    }
    EXPECT_GT(tests, 0u) << where << ": an example without a test shows nothing" << shown;
    EXPECT_EQ(passed, tests) << where << shown;
  }

  // An engine over the page's copy; null, and a failure, when there is none.
  DocsHandle page_engine(std::string const& where) const {
    std::string const options = json{{"root_path", root().string()}}.dump();
    qor_exception error = {0, {0}};
    DocsHandle engine(qor_api_get_engine(options.c_str(), options.size(), &error));
    if (!engine) ADD_FAILURE() << where << ": " << error.message;
    return engine;
  }

  void expect_analysis_checked() const {
    EXPECT_TRUE(unchecked_analysis_.empty())
        << unchecked_analysis_ << ": an analysis without a tokens block shows nothing";
  }

  void analyse(Block const& block, std::string const& where) {
    expect_analysis_checked();
    unchecked_analysis_ = where;
    analysis_ = json::object();
    json document_options = json::object();
    for (std::string const& word : block.arguments) {
      std::size_t const equals = word.find('=');
      ASSERT_NE(equals, std::string::npos) << where << ": ```analyse key=value ...";
      if (word.rfind("language=", 0) != 0) {
        document_options[word.substr(0, equals)] = word.substr(equals + 1);
      }
    }
    std::string const analyzer_options =
        json{{"language", docs_argument(block, "language", "tiny")}}.dump();
    std::string const options = document_options.dump();
    DocsHandle const engine = page_engine(where);
    if (!engine) return;
    qor_exception error = {0, {0}};
    DocsHandle const analyzer(qor_api_get_analyzer(engine.get(), analyzer_options.c_str(),
                                                   analyzer_options.size(), &error));
    ASSERT_NE(analyzer.get(), nullptr) << where << ": " << error.message;
    DocsHandle const result(qor_api_analyze_document(analyzer.get(), block.text.c_str(),
                                                     block.text.size(), options.c_str(),
                                                     options.size(), &error));
    ASSERT_NE(result.get(), nullptr) << where << ": " << error.message;
    std::size_t length = 0;
    char const* const text = qor_api_get_result_json_buffer(result.get(), &length, &error);
    ASSERT_NE(text, nullptr) << where << ": " << error.message;
    analysis_ = json::parse(text, text + length, nullptr, false);
  }

  void identify(Block const& block, std::string const& where) {
    std::string const expected = docs_argument(block, "answer", "");
    ASSERT_FALSE(expected.empty()) << where << ": ```identify answer=<language>";
    DocsHandle const engine = page_engine(where);
    if (!engine) return;
    qor_exception error = {0, {0}};
    DocsHandle const identifier(qor_api_get_lid_engine(engine.get(), "{}", 2, &error));
    ASSERT_NE(identifier.get(), nullptr) << where << ": " << error.message;
    char answer[64] = {};
    std::size_t const length = qor_api_language_identification(
        identifier.get(), block.text.c_str(), block.text.size(), answer, sizeof answer, &error);
    EXPECT_EQ(std::string(answer, std::min(length, sizeof answer)), expected)
        << where << ": " << error.message;
  }

  void check_tokens(Block const& block, std::string const& where) {
    ASSERT_FALSE(unchecked_analysis_.empty()) << where << ": no analysis before the tokens";
    unchecked_analysis_.clear();
    std::vector<json> records;
    for (json const& sentence : analysis_.value("sentences", json::array())) {
      if (sentence.size() < 4) continue;
      for (json const& member : sentence[3]) {
        if (member.is_array() && !member.empty() && member[0] == 3) records.push_back(member);
      }
    }
    std::istringstream lines(block.text);
    for (std::string line; std::getline(lines, line);) {
      if (line.empty()) continue;
      json const expected = json::parse(line, nullptr, false);
      EXPECT_TRUE(std::find(records.begin(), records.end(), expected) != records.end())
          << where << ": " << line << "\n" << analysis_.dump();
    }
  }

  json compile(json const& options) {
    zentak_test::ScopedEnv const installation("ZENTAK_ROOT", root().c_str());
    fs::path const previous = fs::current_path();
    fs::current_path(work());
    std::string const text = options.dump();
    qor_exception error = {0, {0}};
    char const* const result = qor_api_compile_domain(text.c_str(), text.size(), &error);
    fs::current_path(previous);
    if (result == nullptr) {
      ADD_FAILURE() << "qor_api_compile_domain: " << error.code << " " << error.message;
      return json::object();
    }
    return json::parse(result, nullptr, false);
  }

  fs::path page_;
  zentak_test::TempDir tmp_;
  // The results JSON of the last analysis, and where its block stands until
  // a tokens block has checked it.
  json analysis_;
  std::string unchecked_analysis_;
};

TEST(DocsExamplesTest, EveryExampleOfEveryPageRuns) {
  std::size_t examples = 0;
  for (fs::path const& page : zentak_test::docs_pages(ZENTAK_DOCS)) {
    SCOPED_TRACE(page.string());
    PageRun run(page);
    for (Block const& block : zentak_test::docs_blocks(page)) {
      run.run(block);
      if (block.kind == "zek") ++examples;
    }
  }
  EXPECT_GT(examples, 0u) << "no rule example found under " << ZENTAK_DOCS;
}

}  // namespace
