#include "compiler/builder/build_domain.h"

#include <gtest/gtest.h>

#include <string>

#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/diagnostics.h"
#include "compiler/frontend/grammar_context.h"

namespace {

namespace compiler = qor::compiler;

TEST(BuildDomainTest, EveryRequestFailsWithTheReason) {
  std::string const expected =
      R"({"return":false,"sink":{"app":[{"msg":"Building a domain from sources is not available )"
      R"(yet.","type":"error"}]}})";
  EXPECT_EQ(std::string(compiler::build_domain(R"({"dapset":"/d","domains":"/src"})")), expected);
  // Each request starts afresh.
  EXPECT_EQ(std::string(compiler::build_domain("{}")), expected);
}

TEST(BuildDomainTest, TheThreadKeepsItsCompilation) {
  compiler::Blackboard own;
  compiler::get_ctx().set_blackboard(&own);
  compiler::build_domain("{}");
  EXPECT_EQ(compiler::get_ctx().blackboard, &own);
  EXPECT_TRUE(compiler::results::sinks().empty());
  compiler::get_ctx().set_blackboard(nullptr);
}

}  // namespace
