// The golden rule sources (tests/data/zek/NAME.zek) against their expected
// trees and diagnostics (NAME.expected.json), written by hand from the
// grammar's rules: {"tree": the tree as support/ast_json.h writes it,
// "diagnostics": the result text of the compilation}.

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "compiler/frontend/results.h"
#include "support/ast_json.h"
#include "support/parsed_source.h"

namespace {

std::string read_file(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Outcome {
  std::string tree;
  std::string diagnostics;
};

// The fixture's tree and diagnostics as parsed now, and as expected; both
// in the JSON library's compact form (members in byte order), so that they
// compare byte for byte.
struct Golden {
  Outcome actual;
  Outcome expected;
};

Golden check_source(std::string const& name) {
  std::string const directory = ZENTAK_ZEK_FIXTURES;
  std::string const text = read_file(directory + "/" + name + ".zek");
  auto const parsed = zentak_test::parse_source(text, name + ".zek");
  nlohmann::json const expected =
      nlohmann::json::parse(read_file(directory + "/" + name + ".expected.json"));

  Golden golden;
  golden.actual.tree = zentak_test::AstJson(text)(parsed.result.root).dump();
  golden.actual.diagnostics = qor::compiler::results::to_string(*parsed.blackboard);
  golden.expected.tree = expected.at("tree").dump();
  golden.expected.diagnostics = expected.at("diagnostics").dump();
  return golden;
}

std::vector<std::string> const kSources = {"rules",        "lexicons",     "structure",
                                           "broken_first", "broken_later", "last_comment"};

TEST(GoldenSourcesTest, TreesAndDiagnostics) {
  for (std::string const& name : kSources) {
    Golden const golden = check_source(name);
    EXPECT_EQ(golden.actual.tree, golden.expected.tree) << name;
    EXPECT_EQ(golden.actual.diagnostics, golden.expected.diagnostics) << name;
  }
}

// Each thread parses with its own grammar objects and grammar context.
TEST(GoldenSourcesThreadsTest, TwoThreadsParseAtOnce) {
  std::vector<Golden> results(2);
  std::vector<std::thread> threads;
  for (int round = 0; round < 4; ++round) {
    threads.clear();
    std::string const names[] = {kSources[round % kSources.size()],
                                 kSources[(round + 3) % kSources.size()]};
    for (int i = 0; i < 2; ++i) {
      threads.emplace_back([&results, &names, i] { results[i] = check_source(names[i]); });
    }
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(results[i].actual.tree, results[i].expected.tree) << names[i];
      EXPECT_EQ(results[i].actual.diagnostics, results[i].expected.diagnostics) << names[i];
    }
  }
}

}  // namespace
