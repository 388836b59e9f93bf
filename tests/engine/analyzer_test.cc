#include "engine/analyzer.h"

#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/options.h"

namespace {

std::shared_ptr<qor::Analyzer> make_analyzer(char const* options) {
  return std::make_shared<qor::Analyzer>(nullptr, nullptr,
                                         qor::convert_string_to_api_options(options));
}

TEST(AnalyzerTest, DebugFlagsComeFromOptionDbg) {
  auto const analyzer = make_analyzer(R"({"dbg":"insertion,rule_info"})");
  EXPECT_THAT(analyzer->debug_flags(), ::testing::ElementsAre("insertion", "rule_info"));
  qor::dbg_options_wrapper const dbg(analyzer.get());
  EXPECT_TRUE(dbg["insertion"]);
  EXPECT_TRUE(dbg["rule_info"]);
  EXPECT_FALSE(dbg["Insertion"]);
  EXPECT_FALSE(dbg["rule_info_short"]);
}

TEST(AnalyzerTest, NoDebugFlagsWithoutOptionDbg) {
  for (char const* options : {R"({})", R"({"dbg":""})", ""}) {
    EXPECT_TRUE(make_analyzer(options)->debug_flags().empty()) << options;
  }
  EXPECT_TRUE(qor::Analyzer(nullptr, nullptr, nullptr).debug_flags().empty());
  EXPECT_FALSE(qor::dbg_options_wrapper(nullptr)["insertion"]);
}

TEST(AnalyzerTest, PluginSettings) {
  auto const defaults = make_analyzer("{}");
  EXPECT_TRUE(defaults->allow_plugins());
  EXPECT_EQ(defaults->resolve_formated_attribute_function(),
            "::python::zentak.plugin::resolve_formated_attribute");
  auto const configured = make_analyzer(
      R"({"allow_plugins":"false","resolve_formated_attribute_function":"::mine::m::f"})");
  EXPECT_FALSE(configured->allow_plugins());
  EXPECT_EQ(configured->resolve_formated_attribute_function(), "::mine::m::f");
  EXPECT_TRUE(qor::Analyzer(nullptr, nullptr, nullptr).allow_plugins());
}

}  // namespace
