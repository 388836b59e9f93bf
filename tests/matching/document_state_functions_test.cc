/*
 * Tests the functions that keep state for a whole document: memento records set at one offset and
 * queried at others, metadata appended as JSON, and date calls forwarded to a plugin. Each call is
 * a concept placed on a token and run through apply_function, and queued calls need
 * apply_delayed_functions before their effect shows. A has_memento call that matches marks a new
 * concept, named by its "concept" argument, for export. The tests read those concepts back by
 * their begin offsets.
 */
#include "matching/document_state_functions.h"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "document/blackboard.h"
#include "matching/memento_store.h"
#include "matching/rule_functions.h"
#include "support/domfix/doc_builder.h"
#include "support/test_engine.h"

namespace {

using qor::Concept;
using qor::runtime::Context;

// Tokens begin at 0, 10, 20, 30, 40, 50, 56 and 62.
constexpr char kText[] = "aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee fffff ggggg hh";

struct MementoFixture {
  MementoFixture() : doc(kText) {}

  // Places the named call on a single token, adds each argument pair as an attribute, and runs it
  // immediately.
  void call(char const* name, std::size_t token, std::vector<std::pair<char const*, char const*>> args) {
    Concept* c = doc.concept(name, token, token);
    for (auto const& [key, value] : args) c->add(key, value, qor::kOwnList);
    c->add("_rule", name, qor::kOwnList);  // differs between set and has
    qor::apply_function(doc.blackboard(), Context(&doc.blackboard(), c));
  }
  // The begin offsets of the live concepts of `uri` marked for export.
  std::vector<unsigned> exported(std::string const& uri) {
    std::vector<unsigned> offsets;
    // Walks the sentence's annotation list from head through next and skips every annotation that
    // is not a concept.
    for (qor::Annotation* a = doc.sentence(0)->annotations.head; a != nullptr; a = a->next) {
      if (a->type != qor::Annotation::kConcept) continue;
      auto* c = static_cast<Concept*>(a);
      if (c->uri == uri && c->state.test(Concept::import)) offsets.push_back(c->begin_offset);
    }
    return offsets;
  }

  domfix::DocBuilder doc;
};

TEST(DocumentStateFunctionsTest, MementosHoldUntilTheNextRecord) {
  MementoFixture f;
  // Before any set_memento the store is still null, so this query exports nothing.
  f.call("zek::has_memento", 0, {{"concept", "Early"}});  // no store yet: nothing
  EXPECT_EQ(f.doc.blackboard().memento_store, nullptr);
  f.call("zek::set_memento", 1, {{"topic", "sport"}});
  f.call("zek::set_memento", 1, {{"topic", "sport"}});  // stored once
  f.call("zek::set_memento", 5, {{"topic", "news"}});
  // The token indices 0, 1, 3, 5 and 6 begin at offsets 0, 10, 30, 50 and 56. Sport records at 10
  // and News at 50, giving Sport 10, 30, 50 and News 50, 56.
  for (std::size_t token : {0, 1, 3, 5, 6}) {
    f.call("zek::has_memento", token, {{"concept", "Sport"}, {"topic", "sport"}});
    f.call("zek::has_memento", token, {{"concept", "News"}, {"topic", "news"}});
  }
  // A query with no key beyond "concept" matches even at offset 0, before either record.
  f.call("zek::has_memento", 0, {{"concept", "Any"}});
  EXPECT_THAT(f.exported("Sport"), testing::ElementsAre(10, 30, 50));
  EXPECT_THAT(f.exported("News"), testing::ElementsAre(50, 56));
  EXPECT_THAT(f.exported("Any"), testing::ElementsAre(0));
  EXPECT_THAT(f.exported("Early"), testing::IsEmpty());

  // The printed store lists the key once and then one line per record, so the repeated sport
  // record at 10 appears a single time.
  testing::internal::CaptureStdout();
  qor::print_memento_info(*f.doc.blackboard().memento_store);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "key:topic\nlocation:10 value:sport\nlocation:50 value:news\n");
}

// Two values recorded at the same offset are both kept, and each query on that offset finds its
// own value.
TEST(DocumentStateFunctionsTest, TwoValuesAtOneOffsetBothHold) {
  MementoFixture f;
  f.call("zek::set_memento", 1, {{"topic", "sport"}});
  f.call("zek::set_memento", 1, {{"topic", "news"}});
  f.call("zek::has_memento", 1, {{"concept", "Sport"}, {"topic", "sport"}});
  f.call("zek::has_memento", 1, {{"concept", "News"}, {"topic", "news"}});
  EXPECT_THAT(f.exported("Sport"), testing::ElementsAre(10));
  EXPECT_THAT(f.exported("News"), testing::ElementsAre(10));
}

TEST(DocumentStateFunctionsTest, SetMetadataAppends) {
  domfix::DocBuilder doc("a b");
  std::vector<Concept*> calls;
  for (std::size_t token : {0, 1}) {
    Concept* call = doc.concept("zek::set_metadata", token, token);
    // The first call carries two values for "a" and the second one value; the JSON keeps all three
    // in call order.
    call->add("a", token == 0 ? "1" : "3", qor::kOwnList);
    if (token == 0) call->add("a", "2", qor::kOwnList);
    qor::apply_function(doc.blackboard(), Context(&doc.blackboard(), call));
    calls.push_back(call);
  }
  EXPECT_EQ(doc.blackboard().metadata, nullptr);  // queued
  qor::apply_delayed_functions(doc.blackboard());
  ASSERT_NE(doc.blackboard().metadata, nullptr);
  EXPECT_EQ(doc.blackboard().metadata->dump(), R"({"a":["1","2","3"]})");
  // The call concept is marked deleted once its metadata has been applied.
  EXPECT_TRUE(calls[0]->state.test(Concept::deleted));
}

struct DateFixture {
  // Registers the test plugin under "python" and sets the reply it returns for the
  // set_document_date trigger.
  explicit DateFixture(char const* analyzer_options = "{}")
      : doc("On 2 Jan", analyzer_options), plugin(std::make_shared<zentak_test::TestPlugin>()) {
    doc.engine().plugins->plugins["python"] = plugin;
    plugin->replies["zentak.plugin::set_document_date"] = "2024-01-02";
  }
  Concept* call(char const* name) {
    // The call spans tokens 1 and 2, and both the call and any work it queued are run before
    // returning.
    Concept* c = doc.concept(name, 1, 2);
    qor::apply_function(doc.blackboard(), Context(&doc.blackboard(), c));
    qor::apply_delayed_functions(doc.blackboard());
    return c;
  }
  domfix::DocBuilder doc;
  std::shared_ptr<zentak_test::TestPlugin> plugin;
};

// Each set_document_date call appends the plugin's reply again; without a date option no document
// is opened and no property is passed.
TEST(DocumentStateFunctionsTest, DocumentDatesAreAppended) {
  DateFixture f;
  f.call("zek::set_document_date");
  f.call("zek::set_document_date");
  EXPECT_EQ(f.doc.blackboard().metadata->dump(), R"({"document_date":["2024-01-02","2024-01-02"]})");
  EXPECT_FALSE(f.doc.blackboard().plugin_document_open);  // no date option: nothing opened
  EXPECT_THAT(f.plugin->properties, testing::IsEmpty());
}

// With a date option, the first call opens the document and passes date_order once. Later date
// calls only fire their own trigger.
TEST(DocumentStateFunctionsTest, DateSettingsAreHandedOverOnce) {
  DateFixture f(R"({"date_order":"DMY"})");
  f.call("zek::set_document_date");
  f.call("zek::resolve_date");
  f.call("zek::set_document_date");
  EXPECT_THAT(f.plugin->triggers,
              testing::ElementsAre("zentak.plugin::open_doc()", "zentak.plugin::set_document_date()",
                                   "zentak.plugin::resolve_date()",
                                   "zentak.plugin::set_document_date()"));
  EXPECT_THAT(f.plugin->properties, testing::ElementsAre("date_order=DMY"));
  EXPECT_TRUE(f.doc.blackboard().plugin_document_open);
}

// The resolve_date_function option replaces the default trigger. The plugin receives the call
// concept as its context, and the call is not deleted.
TEST(DocumentStateFunctionsTest, ResolveDateSeesTheCallAsMatchContext) {
  DateFixture f(R"({"resolve_date_function":"::python::dates::resolve"})");
  Concept* call = f.call("zek::resolve_date");
  EXPECT_THAT(f.plugin->triggers, testing::ElementsAre("dates::resolve()"));
  EXPECT_THAT(f.plugin->contexts, testing::ElementsAre(call));
  EXPECT_FALSE(call->state.test(Concept::deleted));
}

}  // namespace
