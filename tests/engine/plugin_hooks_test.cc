// Calls, document hooks and broadcasts with the test plugins loaded from the
// tiny installation's plugin folder.

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api/handles.h"
#include "document/analyzer.h"
#include "document/blackboard.h"
#include "document/plugin_calls.h"
#include "document/plugins.h"
#include "foundation/logging.h"
#include "foundation/options.h"
#include "support/log_capture.h"
#include "support/plugin_root.h"
#include "zentak/exception.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using zentak_test::PluginRoot;

// A fixture on a PluginRoot, whose engine loads the test plugins. journal() returns the lines a
// plugin logged since the previous call, which the per-case counts of one rely on.
class PluginHooksTest : public ::testing::Test {
 protected:
  // An API analyzer for the tiny language. Its `options` are analyzer options, separate from the
  // document options passed to generate.
  std::unique_ptr<qor::api::Analyzer> handle(char const* options = "{}") {
    return std::make_unique<qor::api::Analyzer>(root_.engine,
                                                root_.engine->get_language_module("tiny"),
                                                qor::convert_string_to_api_options(options));
  }
  // A document of `analyzer` that has its engine, as during analysis.
  static std::unique_ptr<qor::Blackboard> document(qor::api::Analyzer& analyzer,
                                                   char const* options = "{}") {
    auto blackboard = std::make_unique<qor::Blackboard>(
        &analyzer, qor::convert_string_to_api_options(options), nullptr, 0);
    // shared_from_this requires the analyzer object to be owned by a shared_ptr, and the document
    // then shares that ownership.
    blackboard->set_analyzer(analyzer.get()->shared_from_this());
    return blackboard;
  }
  // Runs `text` through the analyzer with the document `options`.
  bool generate(qor::api::Analyzer& analyzer, char const* options, std::string const& text = "a b") {
    auto const blackboard = document(analyzer, options);
    bool const kept = analyzer.get()->generate(*blackboard, text.data(), text.size());
    // A document skipped by the open hook must leave no annotations.
    if (!kept) {
      EXPECT_TRUE(blackboard->annotations->empty()) << options;
    }
    return kept;
  }

  PluginRoot root_;
};

// The kind of exception `call` throws for the function, or "none".
std::string thrown_kind(qor::EngineInterface const& engine, std::string const& function,
                        std::string* reply) {
  // Handlers are tried in order, so a JsonException is reported as json even if it also derives
  // from a later handler's type. *reply is assigned only when call returns, so it stays empty
  // after a throw.
  try {
    *reply = qor::plugins::call(engine, "::testplug::m::" + function, {{1, "x"}});
    return "none";
  } catch (zentak::common::JsonException const& error) {
    return std::string("json ") + error.what();
  } catch (zentak::common::Exception const& error) {
    return std::string("common ") + error.what();
  } catch (std::logic_error const& error) {
    return std::string("logic ") + error.what();
  } catch (std::runtime_error const& error) {
    return std::string("runtime ") + error.what();
  }
}

// By this table, error1 maps to common, error2, error3 and throw map to runtime, error4 maps to
// logic, and error5 maps to json. error0, error-1 and error6 return their own name with nothing
// thrown. Only null hands back no string.
TEST_F(PluginHooksTest, CallRepliesAndErrorCodes) {
  struct Case {
    char const* function;
    char const* reply;
    long released;
    char const* thrown;
  } const cases[] = {
      {"echo", "x", 1, "none"},         {"null", "", 0, "none"},
      {"throw", "", 1, "runtime boom"}, {"error3", "", 1, "runtime boom"},
      {"error2", "", 1, "runtime boom"}, {"error1", "", 1, "common boom"},
      {"error4", "", 1, "logic boom"},  {"error5", "", 1, "json boom"},
      {"error0", "error0", 1, "none"},  {"error-1", "error-1", 1, "none"},
      {"error6", "error6", 1, "none"},
  };
  for (Case const& c : cases) {
    std::string reply;
    EXPECT_EQ(thrown_kind(*root_.engine, c.function, &reply), c.thrown) << c.function;
    EXPECT_EQ(reply, c.reply) << c.function;
    auto const journal = root_.journal();
    // The plugin's journal starts with an "init ..." line only on its first load, so the call line
    // is at index 1 then and at index 0 on later cases.
    EXPECT_EQ(journal.at(journal[0].compare(0, 5, "init ") == 0 ? 1 : 0),
              std::string("call m::") + c.function + "(1:x)");
    EXPECT_EQ(PluginRoot::count(journal, "release_string"), c.released) << c.function;
    // Unlike trigger, call never sets the plugin context.
    EXPECT_EQ(PluginRoot::count(journal, "set_plugin_context"), 0) << "call hands no context";
  }
}

// The colon form works like the double-colon form. A two-part URI and an unknown plugin each log
// one error and give "".
TEST_F(PluginHooksTest, UrisAndMissingPlugins) {
  zentak_test::LogCapture log;
  EXPECT_EQ(qor::plugins::call(*root_.engine, "testplug:m:echo", {{1, "y"}}), "y");
  EXPECT_EQ(qor::plugins::call(*root_.engine, "::testplug::m"), "");
  EXPECT_EQ(qor::plugins::call(*root_.engine, "::nope::m::f"), "");
  auto const analyzer = handle();
  auto const blackboard = document(*analyzer);
  EXPECT_EQ(qor::plugins::trigger(*blackboard, "::nope::m::f", {}), "");
  EXPECT_THAT(log.texts(qor::wlog::kError),
              ElementsAre("[PLUGIN]:Uri name does not match the plugin format call "
                          "::(.+)::(.+)::(.+) '::testplug::m'",
                          "Error cannot find plugin:nope from annotation ::nope::m::f"));

  // Unlike call, trigger sets the plugin context around the call, logs before and after doing so,
  // and logs the returned text.
  EXPECT_EQ(qor::plugins::trigger(*blackboard, "::testplug::m::echo", {{1, "z"}}), "z");
  auto const debug = log.texts(qor::wlog::kDebug);
  EXPECT_THAT(debug, Contains("[PLUGIN]:before set_plugin_context ::testplug::m::echo"));
  EXPECT_THAT(debug, Contains("[PLUGIN]:afther set_plugin_context ::testplug::m::echo"));
  EXPECT_THAT(debug, Contains("[PLUGIN]:[RETURN][z]"));
}

// The reply "false" from the open hook skips the document. The journal shows the context set to
// four nulls, the open call with "none" in place of the missing id, the reply released, and the
// document released, with no close hook.
TEST_F(PluginHooksTest, OpenHookMaySkipTheDocument) {
  auto const analyzer = handle();
  EXPECT_FALSE(generate(*analyzer, R"({"open_document":"::testplug::m::false",)"
                                   R"("close_document":"::testplug::m::echo"})"));
  EXPECT_THAT(root_.journal(), ElementsAre(::testing::StartsWith("init "),
                                           "set_plugin_context (nil) (nil) (nil) (nil)",
                                           "open_document m::false(1:none)", "release_string false",
                                           "release_document"));
  // The replies of empty, False and echo all keep the document, and close then runs once with the
  // document's id.
  for (char const* function : {"empty", "False", "echo"}) {
    std::string const options = std::string(R"({"id":"d7","open_document":"::testplug::m::)") +
                                function + R"(","close_document":"::testplug::m::null"})";
    EXPECT_TRUE(generate(*analyzer, options.c_str())) << function;
    auto const journal = root_.journal();
    EXPECT_EQ(PluginRoot::count(journal, std::string("open_document m::") + function + "(1:d7)"), 1);
    EXPECT_EQ(PluginRoot::count(journal, "close_document m::null(1:d7)"), 1) << function;
  }
}

// Open and close each run once per document, whether the analysis succeeds, has no language, or
// throws on input type, bad UTF-8 or bad JSON.
TEST_F(PluginHooksTest, EveryOpenedDocumentIsClosed) {
  qor::api::Analyzer no_language(root_.engine, nullptr, qor::convert_string_to_api_options("{}"));
  auto const tiny = handle();
  struct Case {
    qor::api::Analyzer* analyzer;
    char const* input_type;
    std::string text;
    char const* error;  // null: the analysis succeeds
  } const cases[] = {
      {&no_language, "text", "a b", nullptr},
      {tiny.get(), "text", "a b", nullptr},
      {tiny.get(), "xml", "a b", "Input type not supported: [text,json]"},
      {tiny.get(), "text", "a \xff\xfe b", "Invalid utf8 character."},
      {tiny.get(), "json", "{", "Invalid zek/json format"},
  };
  for (Case const& c : cases) {
    std::string const options = std::string(R"({"id":"d9","input_type":")") + c.input_type +
                                R"(","open_document":"::testplug::m::echo",)"
                                R"("close_document":"::testplug::m::null"})";
    std::string error = "none";
    try {
      generate(*c.analyzer, options.c_str(), c.text);
    } catch (std::exception const& thrown) {
      error = thrown.what();
    }
    // rfind(prefix, 0) == 0 holds only when the message starts with the expected text.
    EXPECT_EQ(error.rfind(c.error != nullptr ? c.error : "none", 0), 0u) << error;
    auto const journal = root_.journal();
    EXPECT_EQ(PluginRoot::count(journal, "open_document m::echo(1:d9)"), 1) << c.input_type;
    EXPECT_EQ(PluginRoot::count(journal, "close_document m::null(1:d9)"), 1) << c.input_type;
  }
}

// allow_plugins "false" in the analyzer options stops both hooks and trigger, and the engine never
// looks a plugin up.
TEST_F(PluginHooksTest, NothingIsCalledWithoutPlugins) {
  auto const analyzer = handle(R"({"allow_plugins":"false"})");
  EXPECT_TRUE(generate(*analyzer, R"({"open_document":"::testplug::m::false",)"
                                  R"("close_document":"::testplug::m::echo"})"));
  auto const blackboard = document(*analyzer);
  EXPECT_EQ(qor::plugins::trigger(*blackboard, "::testplug::m::echo", {{1, "x"}}), "");
  EXPECT_TRUE(root_.engine->get_plugins()->plugins.empty()) << "nothing was even looked up";
}

// init_plugins loads both plugins, and the python one is initialised and warmed up once. Purging
// domains calls warmup again without loading the plugin anew.
TEST_F(PluginHooksTest, InitPluginsAndPurgesWarmPythonUp) {
  root_.engine->init_plugins();
  EXPECT_THAT(root_.engine->get_plugins()->plugins, ::testing::SizeIs(2));
  auto journal = root_.journal("_zentak_plugin.so");
  EXPECT_EQ(PluginRoot::count(journal, "init "), 1);
  EXPECT_EQ(PluginRoot::count(journal, "call zentak.plugin::warmup()"), 1);

  EXPECT_TRUE(root_.engine->purge_domains(R"({"domains":{"top":2}})"));
  journal = root_.journal("_zentak_plugin.so");
  EXPECT_EQ(PluginRoot::count(journal, "init "), 0) << "loaded once";
  EXPECT_EQ(PluginRoot::count(journal, "call zentak.plugin::warmup()"), 1);
}

// The two journal calls only clear what loading logged earlier. Each broadcast reaches both
// plugins, and the python plugin's journal holds the property line twice.
TEST_F(PluginHooksTest, BroadcastsReachEveryPlugin) {
  ASSERT_NE(root_.engine->get_plugin("python"), nullptr);
  ASSERT_NE(root_.engine->get_plugin("testplug"), nullptr);
  auto const analyzer = handle();
  auto const blackboard = document(*analyzer);
  root_.journal("_zentak_plugin.so");
  root_.journal();
  qor::plugins::release_document(*root_.engine);
  qor::plugins::set_document_property(*blackboard, "k", "v");
  EXPECT_THAT(root_.journal("_zentak_plugin.so"),
              ElementsAre("release_document", "set_document_property k=v", "set_document_property k=v"));
  EXPECT_THAT(root_.journal(), ElementsAre("release_document", "set_document_property k=v"));
}

// The stored match context holds the blackboard pointer. Once the blackboard is destroyed, the
// hook sees four nulls, so destroying a document clears that context.
TEST_F(PluginHooksTest, ReleasedDocumentLeavesNoContextBehind) {
  auto const analyzer = handle();
  auto blackboard = document(*analyzer);
  std::string const text = "a b";
  ASSERT_TRUE(analyzer->get()->generate(*blackboard, text.data(), text.size()));
  qor::plugins::set_match_context(qor::runtime::Context(blackboard.get()));
  // Within the document's life a hook sees the stored context.
  EXPECT_EQ(qor::plugins::open_document(*root_.engine, "::testplug::m::context", {}),
            PluginRoot::pointers(blackboard.get(), nullptr, nullptr, nullptr));
  blackboard.reset();
  EXPECT_EQ(qor::plugins::open_document(*root_.engine, "::testplug::m::context", {}),
            PluginRoot::pointers(nullptr, nullptr, nullptr, nullptr));
}

// A separate suite name for the threaded test.
class PluginHooksThreadsTest : public PluginHooksTest {};

// The first lookups race; init runs once.
TEST_F(PluginHooksThreadsTest, EveryThreadSeesItsOwnRepliesAndContexts) {
  // 8 threads each make 1000 calls and 1000 triggers. The journal must therefore hold 8000 trigger
  // lines and exactly one init line, even though the first lookups race.
  constexpr int kThreads = 8;
  constexpr int kCalls = 1000;
  auto const analyzer = handle();
  std::vector<std::unique_ptr<qor::Blackboard>> documents;
  for (int i = 0; i < kThreads; ++i) documents.push_back(document(*analyzer));
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      std::string const own = "thread " + std::to_string(i);
      // Each thread's context names its own document, so a hook reply showing another thread's
      // pointers counts as wrong.
      qor::runtime::Context context(documents[i].get());
      context.name = "::testplug::m::context";
      std::string const seen = PluginRoot::pointers(documents[i].get(), nullptr, nullptr, nullptr);
      qor::plugins::PluginHandler const handler;
      for (int n = 0; n < kCalls; ++n) {
        // echo returns the thread's own text, so a reply that crossed over from another thread is
        // counted as wrong.
        if (qor::plugins::call(*root_.engine, "::testplug::m::echo", {{1, own.c_str()}}) != own) ++wrong;
        if (handler(context) != seen) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  auto const journal = root_.journal();
  EXPECT_EQ(PluginRoot::count(journal, "init "), 1);
  EXPECT_EQ(PluginRoot::count(journal, "trigger m::context()"), kThreads * kCalls);
}

}  // namespace
