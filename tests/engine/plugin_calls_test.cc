/*
 * Tests trigger, the per-thread match context and PluginHandler against the scripted plugin of a
 * SentenceDocument. That plugin records each call as "module::function(args)", counts the strings
 * handed back to it, and replies through trigger_reply. A URI splits into plugin, module and
 * function in either the "::a::b::c" form or the "a:b:c" form. Only URIs that name python reach
 * the recorded plugin.
 */
#include "document/plugin_calls.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/sentence_document.h"

namespace {

using zentak::plugins::DataObject;
using zentak_test::SentenceDocument;

// A module name may contain dots, as in "zentak.plugin". Each reply is released once its text is
// copied, so two replies give two releases.
TEST(PluginCallsTest, TriggerCallsTheNamedFunctionAndCopiesItsText) {
  SentenceDocument document("x");
  document.plugin().trigger_reply = [](std::vector<DataObject> const& arguments) {
    return "got " + std::string(arguments.at(0).value);
  };
  std::vector<DataObject> const arguments = {{1, "a"}};
  EXPECT_EQ(qor::plugins::trigger(document.blackboard(), "::python::zentak.plugin::fn", arguments), "got a");
  EXPECT_EQ(qor::plugins::trigger(document.blackboard(), "python:mod:fn", arguments), "got a");
  EXPECT_EQ(document.plugin().strings_released, 2);
  EXPECT_THAT(document.plugin().triggers, ::testing::ElementsAre("zentak.plugin::fn(a)", "mod::fn(a)"));

  // A null reply gives an empty string and releases nothing.
  document.plugin().trigger_reply = nullptr;
  EXPECT_EQ(qor::plugins::trigger(document.blackboard(), "::python::mod::fn", {}), "");
  EXPECT_EQ(document.plugin().strings_released, 2) << "no text, nothing handed back";
}

// A URI of two parts or four parts, an unknown plugin, and an empty URI each give "" without
// calling anything.
TEST(PluginCallsTest, BadUrisAndUnknownPluginsGiveNoText) {
  SentenceDocument document("x");
  for (char const* uri : {"::python::mod", "::python::mod::fn::more", "::other::mod::fn", ""}) {
    EXPECT_EQ(qor::plugins::trigger(document.blackboard(), uri, {}), "") << uri;
  }
  EXPECT_THAT(document.plugin().triggers, ::testing::IsEmpty());
}

// allow_plugins set to "false" in the document options stops the call before it reaches the
// plugin.
TEST(PluginCallsTest, NothingIsCalledWhenPluginsAreNotAllowed) {
  SentenceDocument document("x", {}, R"({"allow_plugins":"false"})");
  document.plugin().trigger_reply = [](std::vector<DataObject> const&) { return "text"; };
  EXPECT_EQ(qor::plugins::trigger(document.blackboard(), "::python::mod::fn", {}), "");
  EXPECT_THAT(document.plugin().triggers, ::testing::IsEmpty());
}

// When an error code is set, the reply is still released before the plugin's message is thrown as
// std::runtime_error.
TEST(PluginCallsTest, ReportedErrorIsThrownAfterTheTextIsHandedBack) {
  SentenceDocument document("x");
  document.plugin().trigger_reply = [](std::vector<DataObject> const&) { return "text"; };
  document.plugin().trigger_error_code = 3;
  document.plugin().error_message = "plugin failed";
  try {
    qor::plugins::trigger(document.blackboard(), "::python::mod::fn", {});
    FAIL() << "no exception";
  } catch (std::runtime_error const& error) {
    EXPECT_STREQ(error.what(), "plugin failed");
  }
  EXPECT_EQ(document.plugin().strings_released, 1);
}

// The stored context keeps the blackboard and the name but drops the arguments. Running a handler
// stores its own context as the thread's match context before triggering, so the stored name
// changes to the handler's.
TEST(PluginCallsTest, MatchContextIsPerThreadAndKeepsNoArguments) {
  SentenceDocument document("x");
  qor::runtime::Context context(&document.blackboard(), nullptr, nullptr, nullptr);
  context.name = "::python::mod::fn";
  context.arguments.emplace(1, std::make_pair("k", "v"));
  qor::plugins::set_match_context(context);
  EXPECT_EQ(qor::plugins::get_match_context().blackboard, &document.blackboard());
  EXPECT_EQ(qor::plugins::get_match_context().name, "::python::mod::fn");
  EXPECT_FALSE(qor::plugins::get_match_context().arguments.has_value());

  qor::plugins::PluginHandler handler;
  document.plugin().trigger_reply = [](std::vector<DataObject> const&) { return "done"; };
  context.name = "::python::other::fn";
  EXPECT_EQ(handler(context), "done");
  EXPECT_EQ(qor::plugins::get_match_context().name, "::python::other::fn");
  EXPECT_THAT(document.plugin().triggers, ::testing::ElementsAre("other::fn()"));
}

}  // namespace
