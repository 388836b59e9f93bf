/*
 * Tests the rule-function layer. It covers which names count as functions, the builtin table and
 * when each builtin runs, the text order of concepts, and how Context fills its fields.
 * apply_function either runs a table entry at once or appends it, with its context, to the
 * blackboard's delayed_functions. apply_delayed_functions later runs that queue in concept order
 * and leaves it empty, even when a call throws. Plugin calls are queued like delayed builtins and,
 * when run, trigger the plugin function of their name.
 */
#include "matching/rule_functions.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/plugin_calls.h"
#include "support/domfix/doc_builder.h"
#include "support/sentence_document.h"

namespace {

using qor::runtime::Context;

TEST(RuleFunctionsTest, FunctionNames) {
  // Any name under "zek::" counts as a function even without a builtin of that name, as does a
  // name starting with "::"; a single colon does not.
  EXPECT_TRUE(qor::is_function("zek::push_att"));
  EXPECT_TRUE(qor::is_function("zek::not_a_builtin"));
  EXPECT_TRUE(qor::is_function("::python::mod::fn"));
  EXPECT_FALSE(qor::is_function("Person"));
  EXPECT_FALSE(qor::is_function("zek:filter"));
  EXPECT_FALSE(qor::is_function(""));
}

TEST(RuleFunctionsTest, TheBuiltinsAndWhenTheyRun) {
  std::vector<std::string> table;  // name:execution time
  // The expected list relies on the table giving its names in sorted order.
  for (auto const& [name, builtin] : qor::builtin_functions()) {
    table.push_back(name + ":" + std::to_string(builtin.when));
  }
  // A time of 0 means the builtin runs at once and 1 means it is queued, as the dispatch tests
  // below show.
  EXPECT_THAT(table, ::testing::ElementsAre("zek::anaphora:1", "zek::delete:0", "zek::filter:0",
                                            "zek::has_memento:0", "zek::inherit:1",
                                            "zek::push_att:1", "zek::resolve_date:1",
                                            "zek::rewrite:0", "zek::set_document_date:0",
                                            "zek::set_memento:0", "zek::set_metadata:1"));
}

TEST(RuleFunctionsTest, ConceptsInTextOrder) {
  qor::Concept const a("A", 5, 30);
  qor::Concept const b("B", 10, 20);
  qor::Concept const c("C", 5, 8);
  qor::Concept const d("D", 5, 8);
  qor::Concept const far("E", 0x80000000u, 0x80000004u);  // negative as signed offsets
  // The earlier begin decides first: a (5 to 30) sorts before b (10 to 20) although it ends later.
  EXPECT_TRUE(a < b);
  EXPECT_FALSE(b < a);
  // With equal begins the shorter span comes first, so 5 to 8 sorts before 5 to 30; identical
  // spans are not less than each other either way.
  EXPECT_TRUE(c < a);
  EXPECT_FALSE(c < d);
  EXPECT_FALSE(d < c);
  // far sorts before c only because its begin, 0x80000000, counts as negative.
  EXPECT_TRUE(far < c);
}

TEST(RuleFunctionsTest, ContextTakesItsNameFromTheConcept) {
  qor::Concept concept("Person", 0, 4);
  Context const with_concept(nullptr, nullptr, &concept, nullptr);
  // With no name given, the context takes the concept's uri as its name.
  EXPECT_EQ(with_concept.name, "Person");
  EXPECT_EQ(with_concept.concept, &concept);
  EXPECT_FALSE(with_concept.arguments.has_value());
  Context const empty;
  EXPECT_EQ(empty.name, "");
  EXPECT_EQ(empty.blackboard, nullptr);
  EXPECT_EQ(empty.top_concept, nullptr);
  qor::Concept top("Sentence", 0, 10);
  // An explicit name is kept instead of the concept's uri, and the top concept is stored as
  // passed.
  Context const named(nullptr, "zek::inherit", nullptr, &concept, &top);
  EXPECT_EQ(named.name, "zek::inherit");
  EXPECT_EQ(named.top_concept, &top);
}

TEST(RuleFunctionsTest, ContextOfAConceptFindsItsSentence) {
  domfix::DocBuilder doc("New York\nOld Town");
  qor::Concept* town = doc.concept("Town", 2, 3);
  // The two-argument form finds the sentence that holds the concept and uses the concept as its
  // own top concept.
  Context const context(&doc.blackboard(), town);
  EXPECT_EQ(context.name, "Town");
  ASSERT_NE(context.sentence, nullptr);
  // The span 2 to 3 lies in "Old Town", the second sentence.
  EXPECT_EQ(context.sentence->sentence, doc.sentence(1));
  EXPECT_EQ(context.concept, town);
  EXPECT_EQ(context.top_concept, town);
  // A null concept leaves the name empty and the sentence null.
  Context const without(&doc.blackboard(), static_cast<qor::Concept*>(nullptr));
  EXPECT_EQ(without.name, "");
  EXPECT_EQ(without.sentence, nullptr);
}

// A table whose bodies record the names they are called with.
class DispatchTest : public ::testing::Test {
 protected:
  // Only two entries are present: filter runs at once and push_att is queued.
  DispatchTest() : document_("John Smith") {
    table_["zek::filter"] = {qor::kAtOnce, record("filter")};
    table_["zek::push_att"] = {qor::kDelayed, record("push_att")};
  }

  // The returned string is never checked; only the recorded "body:name" entries matter.
  qor::RuleFunction record(std::string const& body) {
    return [this, body](Context const& context) {
      calls_.push_back(body + ":" + context.name);
      return std::string("ignored");
    };
  }

  // The name is set after construction, so it overrides any name that would come from the concept.
  void apply(std::string const& name, qor::Concept* concept = nullptr) {
    Context context(&document_.blackboard(), nullptr, concept, concept);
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
  // Any name that begins with zek::filter runs the filter entry, whatever follows it.
  apply("zek::filter1234");  // a numbered filter concept
  EXPECT_THAT(calls_, ::testing::ElementsAre("filter:zek::filter", "filter:zek::filter1234"));
  EXPECT_TRUE(queue.empty());

  apply("zek::push_att");
  apply("::python::mod::fn");
  // An unknown zek:: name and a plain concept name are neither run nor queued, so the queue holds
  // only the two calls above.
  apply("zek::unknown");
  apply("Person");
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_EQ(calls_.size(), 2u) << "queued calls wait";
  EXPECT_EQ(queue[0].second.name, "zek::push_att");
  EXPECT_EQ(queue[1].second.name, "::python::mod::fn");

  // Each queue entry pairs a body with the context saved when it was queued.
  queue[0].first(queue[0].second);
  EXPECT_EQ(calls_.back(), "push_att:zek::push_att");
  // A queued plugin call triggers the plugin function of its name.
  queue[1].first(queue[1].second);
  // The "::python::" prefix is dropped, and the call carries no arguments.
  EXPECT_THAT(document_.plugin().triggers, ::testing::ElementsAre("mod::fn()"));
}

TEST_F(DispatchTest, TheBuiltinsRunAtOnceOrQueued) {
  // The real table's times, with bodies that record.
  table_.clear();
  for (auto const& [name, builtin] : qor::builtin_functions()) {
    table_[name] = {builtin.when, record(name)};
  }
  // zek::filterX lands on the filter body, like the numbered filter above.
  for (char const* name : {"zek::filter", "zek::delete", "zek::filterX"}) apply(name);
  EXPECT_THAT(calls_, ::testing::ElementsAre("zek::filter:zek::filter", "zek::delete:zek::delete",
                                             "zek::filter:zek::filterX"));
  EXPECT_TRUE(document_.blackboard().delayed_functions.empty());
  calls_.clear();

  qor::Concept concept("Call", 0, 4);
  std::vector<std::string> const queued = {"zek::push_att",   "zek::inherit", "zek::set_metadata",
                                           "zek::resolve_date", "zek::anaphora", "::p::m::f"};
  for (auto const& name : queued) apply(name, &concept);
  // zek::nosuch counts as a function yet has no table entry, so nothing runs or queues.
  apply("zek::nosuch");
  EXPECT_TRUE(qor::is_function("zek::nosuch"));
  EXPECT_TRUE(calls_.empty());
  std::vector<std::string> names;
  for (auto const& entry : document_.blackboard().delayed_functions) names.push_back(entry.second.name);
  // The queue keeps the order of the apply calls.
  EXPECT_EQ(names, queued);
}

// Queued calls on concepts of given spans, each recording its concept's
// uri when it runs.
class QueueTest : public DispatchTest {
 protected:
  void queue(char const* uri, std::uint32_t begin, std::uint32_t end,
             qor::RuleFunction body = nullptr) {
    // The concepts are owned through unique_ptr, so growing the vector never moves a concept that
    // a queued context points to.
    concepts_.push_back(std::make_unique<qor::Concept>(uri, begin, end));
    qor::Concept* concept = concepts_.back().get();
    // The default body records the concept's uri, which shows the order of the run.
    if (!body) body = [this](Context const& c) {
      calls_.push_back(c.concept->uri);
      return std::string();
    };
    document_.blackboard().delayed_functions.emplace_back(
        body, Context(&document_.blackboard(), nullptr, concept, concept));
  }

  std::vector<std::unique_ptr<qor::Concept>> concepts_;
};

TEST_F(QueueTest, RunsInConceptOrderAndEmpties) {
  queue("10-20", 10, 20);
  queue("5-30", 5, 30);
  queue("5-10", 5, 10);
  queue("5-8 first", 5, 8);
  queue("5-8 second", 5, 8);
  queue("5-8 third", 5, 8);
  // Calls run by concept order, while the three identical 5 to 8 spans keep the order in which
  // they were queued.
  qor::apply_delayed_functions(document_.blackboard());
  EXPECT_THAT(calls_, ::testing::ElementsAre("5-8 first", "5-8 second", "5-8 third", "5-10",
                                             "5-30", "10-20"));
  EXPECT_TRUE(document_.blackboard().delayed_functions.empty());
  // The first run emptied the queue, so the second one finds nothing to run.
  qor::apply_delayed_functions(document_.blackboard());
  EXPECT_EQ(calls_.size(), 6u) << "nothing runs twice";
}

TEST_F(QueueTest, AThrowEmptiesTheQueue) {
  queue("first", 1, 2);
  queue("throws", 3, 4, [](Context const&) -> std::string { throw std::runtime_error("plugin"); });
  queue("never", 5, 6);
  // The exception reaches the caller after "first" has run; "never" does not run.
  EXPECT_THROW(qor::apply_delayed_functions(document_.blackboard()), std::runtime_error);
  EXPECT_THAT(calls_, ::testing::ElementsAre("first"));
  // The queue is emptied even though the run stopped partway.
  EXPECT_TRUE(document_.blackboard().delayed_functions.empty());
  qor::apply_delayed_functions(document_.blackboard());
  EXPECT_THAT(calls_, ::testing::ElementsAre("first")) << "the next run repeats nothing";
}

TEST_F(QueueTest, CallsQueuedWhileItRunsAreDropped) {
  auto& delayed = document_.blackboard().delayed_functions;
  queue("queues more", 1, 2, [this](Context const& c) {
    calls_.push_back(c.concept->uri);
    // Enough to move the queue's storage, were the run iterating it.
    for (int i = 0; i < 64; ++i) queue("late", 0, 1);
    return std::string();
  });
  queue("second", 3, 4);
  qor::apply_delayed_functions(document_.blackboard());
  EXPECT_THAT(calls_, ::testing::ElementsAre("queues more", "second"));
  // The 64 "late" calls added during the run never run and do not remain queued.
  EXPECT_TRUE(delayed.empty());
}

TEST(PluginCallTest, ADocumentWithoutPluginsCallsNone) {
  // The option allow_plugins set to "false" turns plugins off for this document.
  zentak_test::SentenceDocument document("John Smith", {}, R"({"allow_plugins":"false"})");
  qor::Concept concept("::python::mod::fn", 0, 4);
  Context const context(&document.blackboard(), nullptr, &concept, &concept);
  // The plugin handler returns an empty string, and neither a direct apply nor a delayed run
  // triggers the plugin.
  EXPECT_EQ(qor::plugins::PluginHandler()(context), "");
  qor::apply_function(document.blackboard(), context);
  qor::apply_delayed_functions(document.blackboard());
  EXPECT_TRUE(document.plugin().triggers.empty());
}

}  // namespace
