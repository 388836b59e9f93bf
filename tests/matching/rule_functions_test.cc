#include "matching/rule_functions.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/plugin_calls.h"
#include "support/sentence_document.h"

namespace {

using qor::runtime::Context;

TEST(RuleFunctionsTest, FunctionNames) {
  EXPECT_TRUE(qor::is_function("zek::push_att"));
  EXPECT_TRUE(qor::is_function("zek::not_a_builtin"));
  EXPECT_TRUE(qor::is_function("::python::mod::fn"));
  EXPECT_FALSE(qor::is_function("Person"));
  EXPECT_FALSE(qor::is_function("zek:filter"));
  EXPECT_FALSE(qor::is_function(""));
}

TEST(RuleFunctionsTest, ContextTakesItsNameFromTheConcept) {
  qor::Concept concept("Person", 0, 4);
  Context const with_concept(nullptr, nullptr, &concept, nullptr);
  EXPECT_EQ(with_concept.name, "Person");
  EXPECT_EQ(with_concept.concept, &concept);
  EXPECT_FALSE(with_concept.arguments.has_value());
  Context const empty;
  EXPECT_EQ(empty.name, "");
  EXPECT_EQ(empty.blackboard, nullptr);
  EXPECT_EQ(empty.top_concept, nullptr);
}

// A table whose bodies record the names they are called with.
class DispatchTest : public ::testing::Test {
 protected:
  DispatchTest() : document_("John Smith") {
    auto const record = [this](char const* body) {
      return [this, body](Context const& context) {
        calls_.push_back(std::string(body) + ":" + context.name);
        return std::string("ignored");
      };
    };
    table_["zek::filter"] = {qor::kAtOnce, record("filter")};
    table_["zek::push_att"] = {qor::kDelayed, record("push_att")};
  }

  void apply(std::string const& name) {
    Context context(&document_.blackboard());
    context.name = name;
    qor::apply_function(table_, document_.blackboard(), context);
  }

  zentak_test::SentenceDocument document_;
  qor::BuiltinFunctionTable table_;
  std::vector<std::string> calls_;
};

TEST_F(DispatchTest, RunsQueuesOrIgnores) {
  auto& queue = document_.blackboard().delayed_functions;
  apply("zek::filter");
  apply("zek::filter1234");  // a numbered filter concept
  EXPECT_THAT(calls_, ::testing::ElementsAre("filter:zek::filter", "filter:zek::filter1234"));
  EXPECT_TRUE(queue.empty());

  apply("zek::push_att");
  apply("::python::mod::fn");
  apply("zek::unknown");
  apply("Person");
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_EQ(calls_.size(), 2u) << "queued calls wait";
  EXPECT_EQ(queue[0].second.name, "zek::push_att");
  EXPECT_EQ(queue[1].second.name, "::python::mod::fn");

  queue[0].first(queue[0].second);
  EXPECT_EQ(calls_.back(), "push_att:zek::push_att");
  // A queued plugin call triggers the plugin function of its name.
  queue[1].first(queue[1].second);
  EXPECT_THAT(document_.plugin().triggers, ::testing::ElementsAre("mod::fn()"));
}

}  // namespace
