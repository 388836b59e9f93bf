// A domain run whose capture calls the test plugin, through the C API of a
// program linked with libzentak.so: the engine and the plugin it loads share
// the library's one copy, so the plugin's calls of the plugin C API reach
// the document that the engine is processing.

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/capi_domain_run.h"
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
  {
    zentak_test::CApiDomainRun const run(engine, "seen");
    ASSERT_TRUE(run.ok());
    EXPECT_NE(run.json().find(R"([2,21,29,"City",{"seen":["New York"]}])"), std::string::npos)
        << run.json();
  }
  qor_api_dec_ref(engine, nullptr);
}

}  // namespace
