// Stem analytics inside whole compiles: the findings the compile request
// returns, by compile options.

#include "compiler/passes/stem_analytics.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "compiler/builder/build_domain.h"
#include "compiler/passes/stem_collector.h"
#include "support/tiny_dapset.h"

namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace analytics = qor::compiler::analytics;

// One line per entry, so that every finding shows its own line; columns
// are those of the entry or the token.
std::string const kSource =
    "lexicon:(input=\"stem\"){ walks,\n"                             // 1
    "  walk, dog,\n"                                                 // 2
    "  zorp, wal(k|ks), a } = Motion;\n"                             // 3
    "lexicon:(input=\"lemma\"){ walks } = Motion;\n"                 // 4
    "lexicon:(input=\"literal\"){ walks } = Motion;\n"               // 5
    "lexicon:(input=\"normalized_stem\"){ walk, Walks, Paris } = Motion;\n"  // 6
    "rule:{ <\"x\"> <'walks'> } = Motion;\n"                         // 7
    "@stem: off\n"                                                   // 8
    "lexicon:(input=\"stem\"){ walks } = Motion;\n"                  // 9
    "rule:{ <'walks'> } = Motion;\n"                                 // 10
    "@stem: on\n"                                                    // 11
    "lexicon:(input=\"stem\"){ dogs } = Motion;\n";                  // 12

class StemAnalyticsCompileTest : public ::testing::Test {
 protected:
  struct Compiled {
    json result;
    // The source's diagnostics, one line each: "type line,column code msg",
    // code "-" when there is none.
    std::vector<std::string> diagnostics;
    std::uint64_t analyses = 0;
  };

  // Compiles kSource with the options `options` plus the source, the target
  // and the tiny installation's resource folder.
  Compiled compile(json options) {
    std::string const source = tiny_.tmp().string() + "/s.zek";
    {
      std::ofstream(source, std::ios::binary) << kSource;
    }
    options["input_files"] = source;
    options["output_file"] = tiny_.tmp().string() + "/s.dom";
    options["dapset"] = tiny_.dapset().string();
    options["force"] = "true";
    std::uint64_t const before = analytics::analyses_on_this_thread();
    Compiled compiled;
    compiled.result = json::parse(qor::compiler::build_domain(options.dump()));
    compiled.analyses = analytics::analyses_on_this_thread() - before;
    json const& sink = compiled.result["sink"][std::filesystem::canonical(source).string()];
    for (json const& item : sink) {
      compiled.diagnostics.push_back(
          item["type"].get<std::string>() + " " + std::to_string(item["line"].get<int>()) + "," +
          std::to_string(item["column"].get<int>()) + " " +
          (item.contains("code") ? std::to_string(item["code"].get<int>()) : "-") + " " +
          item["msg"].get<std::string>());
    }
    return compiled;
  }

  zentak_test::TinyDapset const tiny_;
};

TEST_F(StemAnalyticsCompileTest, FindingsOfAFullCompile) {
  Compiled const compiled = compile({{"language", "tiny"}});
  EXPECT_EQ(compiled.result["return"], true) << compiled.result;
  EXPECT_THAT(
      compiled.diagnostics,
      ElementsAre(
          "warning 1,25 1 The stem of the lexicon entry 'walks' stems to -> walk ,",
          "warning 3,3 1 The stem has not been found 'zorp'",
          "warning 4,26 1 The stem of the lexicon entry 'walks' stems to -> walk ,",
          "warning 6,42 32 Lexicon entry has a wrong normalized stem: Walks:walks -> walk ,",
          "warning 7,14 1 The stem of the lexicon entry 'walks' stems to -> walk ,",
          "warning 12,25 1 The stem of the lexicon entry 'dogs' stems to -> dog ,"))
      << compiled.result;
  // walks walk dog zorp | walks | walk Walks(2) Paris | walks | dogs: the
  // pattern, the one-byte entry, the literal lexicon and everything
  // between "@stem: off" and "@stem: on" are never analysed.
  EXPECT_EQ(compiled.analyses, 11u);
}

TEST_F(StemAnalyticsCompileTest, StrictErrorStaysWhenCodeOneIsIgnored) {
  Compiled const compiled =
      compile({{"language", "tiny"}, {"strict", "true"}, {"ignore_codes", "0x1"}});
  EXPECT_EQ(compiled.result["return"], false) << compiled.result;
  EXPECT_THAT(compiled.diagnostics,
              ElementsAre("error 1,25 - The stem of the lexicon entry 'walks' stems to -> walk ,",
                          "error 4,26 - The stem of the lexicon entry 'walks' stems to -> walk ,",
                          "warning 6,42 32 Lexicon entry has a wrong normalized stem: Walks:walks "
                          "-> walk ,",
                          "error 7,14 - The stem of the lexicon entry 'walks' stems to -> walk ,",
                          "error 12,25 - The stem of the lexicon entry 'dogs' stems to -> dog ,"))
      << compiled.result;
}

TEST_F(StemAnalyticsCompileTest, NothingWithoutLanguage) {
  Compiled const compiled = compile(json::object());
  EXPECT_EQ(compiled.result["return"], true) << compiled.result;
  EXPECT_THAT(compiled.diagnostics, IsEmpty()) << compiled.result;
  EXPECT_EQ(compiled.analyses, 0u);
}

}  // namespace
