// The library leaves its host's standard output alone: without loggers and
// without ZENTAK_LOG_LEVEL, the work of a client that asked for no debug
// print writes nothing there, first loads and faults included.

#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/logging.h"
#include "matching/attribute_grammar.h"
#include "support/capi_engine.h"
#include "support/scoped_env.h"
#include "support/stdout_capture.h"
#include "support/temp_dir.h"
#include "zentak/api.h"

namespace {

using zentak_test::sentinel_record;

// Each test starts with the tokenizer cache removed, a C API root and a temporary folder, so a
// first load and compilations of domain sources can run under capture.
class HostOutputTest : public ::testing::Test {
 protected:
  // The members are initialized before this body runs, so cache_ already holds its path; removing
  // a file that is not there does nothing.
  HostOutputTest() {
    // The tokenizer is compiled on the first load, as in a new installation.
    std::filesystem::remove(cache_);
  }

  // Compiles the source `zek` into `output`; whether the compilation
  // succeeded.
  static bool compile_quietly(std::string const& zek, std::string const& output) {
    std::string const options =
        nlohmann::json{{"input_files", zek}, {"output_file", output}}.dump();
    qor_exception error = sentinel_record();
    char const* const rendering = qor_api_compile_domain(options.data(), options.size(), &error);
    EXPECT_NE(rendering, nullptr) << error.message;
    // A null rendering fails the expectation above and gives false without parsing anything;
    // otherwise the "return" member of the JSON reply decides.
    return rendering != nullptr && nlohmann::json::parse(rendering)["return"] == true;
  }

  // Declared first, this is constructed before root_ and destroyed after it, so the engine is made
  // and torn down with the variable in the state it sets.
  zentak_test::ScopedEnv const no_level_{"ZENTAK_LOG_LEVEL", nullptr};
  zentak_test::CApiRoot root_;
  // Depends on root_ being declared above it, since members are initialized in declaration order.
  std::string const cache_ = root_.plugins().tiny().file("tiny.rules") + "_cache";
  zentak_test::TempDir tmp_;
};

TEST_F(HostOutputTest, FirstLoadAnalysisAndCompilationsWriteNothing) {
  // Any registered logger would be an allowed outlet for output, so the test needs none.
  ASSERT_TRUE(qor::wlog::loggers().empty());
  // Capture begins before the engine exists, so whatever the first load writes is caught.
  zentak_test::StdoutCapture capture;
  qor_object* const engine = root_.engine();
  qor_exception error = sentinel_record();
  qor_object* const analyzer = qor_api_get_analyzer(engine, R"({"language":"tiny"})", 0, &error);
  ASSERT_NE(analyzer, nullptr) << error.message;
  char const text[] = "It cost $7k and John Zorvex lives in New York.";
  qor_object* const result =
      qor_api_analyze_document(analyzer, text, std::strlen(text), "{}", 0, &error);
  ASSERT_NE(result, nullptr) << error.message;
  std::size_t length = 0;
  EXPECT_NE(qor_api_get_result_json_buffer(result, &length, &error), nullptr);
  qor_api_dec_ref(result, nullptr);
  qor_api_dec_ref(analyzer, nullptr);
  qor_api_dec_ref(engine, nullptr);
  // The cache existing afterward shows that the tokenizer was compiled inside the capture, not
  // before it.
  EXPECT_TRUE(std::filesystem::exists(cache_)) << "the first load compiled the tokenizer";

  EXPECT_TRUE(compile_quietly(std::string(ZENTAK_TEST_DATA) + "/geo.zek", tmp_.file("geo.dom")));
  // The unclosed rule makes this compilation fail, so a fault's reporting is captured too.
  EXPECT_FALSE(compile_quietly(tmp_.write("broken.zek", "rule: { <\"a\" ;\n"),
                               tmp_.file("broken.dom")));
  // Malformed options of length 4; an engine is still expected back and is released at once.
  qor_object* const malformed = qor_api_get_engine("{bad", 4, &error);
  EXPECT_NE(malformed, nullptr) << error.message;
  qor_api_dec_ref(malformed, nullptr);
  EXPECT_TRUE(qor::parse_attributes_matcher("a=x").empty());
  // finish yields all that reached standard output since the capture began, which must be nothing.
  EXPECT_EQ(capture.finish(), "");
}

TEST_F(HostOutputTest, FirstLoadInACompilationWritesNothing) {
  ASSERT_TRUE(qor::wlog::loggers().empty());
  // Points ZENTAK_ROOT at the tiny plugin's root for this test only.
  zentak_test::ScopedEnv const root("ZENTAK_ROOT", root_.plugins().tiny().root().c_str());
  std::string const options =
      nlohmann::json{{"input_files", std::string(ZENTAK_TEST_DATA) + "/geo.zek"},
                     {"output_file", tmp_.file("geo.dom")},
                     {"dapset", root_.plugins().tiny().dapset().string()},
                     {"language", "tiny"}}
          .dump();
  // Capture starts after the options are built and before the compile that loads the language.
  zentak_test::StdoutCapture capture;
  qor_exception error = sentinel_record();
  EXPECT_NE(qor_api_compile_domain(options.data(), options.size(), &error), nullptr)
      << error.message;
  EXPECT_EQ(capture.finish(), "");
  EXPECT_TRUE(std::filesystem::exists(cache_)) << "the compilation compiled the tokenizer";
}

}  // namespace
