// A domain run whose capture calls the test plugin, through the C API of a
// program linked with libzentak.so: the engine and the plugin it loads share
// the library's one copy, so the plugin's calls of the plugin C API reach
// the document that the engine is processing.

#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/scoped_env.h"
#include "support/tiny_dapset.h"
#include "zentak/api.h"

namespace {

TEST(PluginRunTest, ThePluginAddsTheTextOfItsCallThroughThePluginApi) {
  zentak_test::ScopedEnv const root("ZENTAK_ROOT", nullptr);
  zentak_test::ScopedEnv const dapset("ZENTAK_DAPSET", nullptr);
  zentak_test::ScopedEnv const plugin_dir("ZENTAK_PLUGIN_DIR", nullptr);
  zentak_test::TinyDapset const tiny;
  std::string const options = nlohmann::json{{"root_path", tiny.root().string()}}.dump();
  qor_exception error = {0, {0}};

  qor_object* const engine = qor_api_get_engine(options.c_str(), options.size(), &error);
  ASSERT_NE(engine, nullptr) << error.message;
  qor_object* const analyzer = qor_api_get_analyzer(engine, R"({"language":"tiny"})", 0, &error);
  ASSERT_NE(analyzer, nullptr) << error.message;
  char const text[] = "John Zorvex lives in New York.";
  qor_object* const result =
      qor_api_analyze_document(analyzer, text, std::strlen(text), "{}", 0, &error);
  ASSERT_NE(result, nullptr) << error.message;
  qor_object* const seen = qor_api_load_domain(engine, "seen", "{}", 0, &error);
  ASSERT_NE(seen, nullptr) << error.message;

  EXPECT_EQ(qor_api_domain_process(seen, result, &error), result) << error.message;
  std::size_t length = 0;
  char const* const json = qor_api_get_result_json_buffer(result, &length, &error);
  ASSERT_NE(json, nullptr) << error.message;
  std::string const written(json, length);
  EXPECT_NE(written.find(R"([2,21,29,"City",{"seen":["New York"]}])"), std::string::npos)
      << written;
  EXPECT_EQ(error.code, 0) << error.message;

  for (qor_object* handle : {seen, result, analyzer, engine}) qor_api_dec_ref(handle, nullptr);
}

}  // namespace
