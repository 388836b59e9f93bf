/*
 * Tests of the long-term instance store that an analyzer builds when its options name an
 * instance_module served by the "python" plugin. The test plugin answers get_instances when the
 * analyzer is made, check_instance for each offered concept and get_instance for each key. It
 * records the calls it received in calls_made() and its check_instance calls in triggers. The
 * tests cover which concepts the store handles, refusing a bad reply, the did keys the pass sets,
 * the pass working beside or without the short-term store, documents that disallow plugins, and
 * fetching an instance once per document and key.
 */
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/analyzer.h"
#include "document/blackboard.h"
#include "entities/instance.h"
#include "entities/instances.h"
#include "foundation/exception.h"
#include "support/domfix/doc_builder.h"

namespace {

using qor::Concept;

// An engine whose "python" plugin is the test plugin.
struct PluginEngine {
  // Installing the plugin under "python" is what lets the module path "::python::inst" reach it.
  PluginEngine() { engine->plugins->plugins["python"] = plugin; }
  std::shared_ptr<zentak_test::TestEngine> engine = std::make_shared<zentak_test::TestEngine>();
  std::shared_ptr<zentak_test::TestPlugin> plugin = std::make_shared<zentak_test::TestPlugin>();
};

constexpr char kModule[] = R"({"instance_module":"::python::inst"})";

// Without instance_module the analyzer gets no store and the plugin is never called; the default
// get_instances reply names City and Person, and an empty array also leaves no store.
TEST(LongTermInstanceStoreTest, PluginNamesTheHandledConcepts) {
  PluginEngine without;
  EXPECT_EQ(domfix::DocBuilder::make_analyzer(without.engine)->get()->long_term_store(), nullptr);
  EXPECT_TRUE(without.plugin->calls_made().empty());

  PluginEngine with;
  auto const handle = domfix::DocBuilder::make_analyzer(with.engine, kModule);
  auto const* store = dynamic_cast<qor::instances::long_term::Store const*>(
      handle->get()->long_term_store().get());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->concepts, (std::set<std::string>{"City", "Person"}));
  EXPECT_EQ(with.plugin->calls_made(), std::vector<std::string>{"inst::get_instances()"});

  PluginEngine empty;
  empty.plugin->call_replies["inst::get_instances"] = "[]";
  EXPECT_EQ(domfix::DocBuilder::make_analyzer(empty.engine, kModule)->get()->long_term_store(),
            nullptr);
}

// A reply that is JSON but not an array gets the exact message; a reply that is not JSON gets the
// same prefix followed by more text.
TEST(LongTermInstanceStoreTest, AnswerThatIsNoArrayFailsAnalyzerCreation) {
  for (std::string const reply : {"{}", "nope"}) {
    PluginEngine setup;
    setup.plugin->call_replies["inst::get_instances"] = reply;
    try {
      domfix::DocBuilder::make_analyzer(setup.engine, kModule);
      ADD_FAILURE() << reply;
    } catch (qor::Exception const& error) {
      std::string const message = error.what();
      if (reply == "{}") {
        EXPECT_EQ(message,
                  "Invalid json option. get_instances need to return a json string array.");
      } else {
        EXPECT_EQ(message.rfind("Invalid json option.", 0), 0u) << message;
        EXPECT_GT(message.size(), std::string("Invalid json option.").size()) << message;
      }
    }
  }
}

// City goes to the short-term store, so Person is handled only by the long-term one; the known
// name gets its key, and the second pass asks again only about the mention that has none.
TEST(LongTermInstanceStoreTest, PassKeepsThePluginKeys) {
  PluginEngine setup;
  auto const handle = domfix::DocBuilder::make_analyzer(setup.engine, kModule);
  domfix::DocBuilder doc("John Smith met nobody in Paris", handle, R"({"instances":"City"})");
  Concept* known = doc.concept("Person", 0, 1);
  Concept* unknown = doc.concept("Person", 3, 3);

  qor::instances::apply(&doc.blackboard());
  EXPECT_EQ(known->did, "k:John Smith");
  EXPECT_FALSE(unknown->did);
  qor::instances::apply(&doc.blackboard());  // only the concept without a key is asked again
  EXPECT_EQ(setup.plugin->triggers,
            (std::vector<std::string>{"inst::check_instance(John Smith)",
                                      "inst::check_instance(nobody)",
                                      "inst::check_instance(nobody)"}));
}

// The plugin answers "false" to every check, so no key is set; Person is also a default short-term
// concept, which is why each pass makes two check_instance calls.
TEST(LongTermInstanceStoreTest, ConceptHandledByBothStoresIsAskedTwicePerPass) {
  PluginEngine setup;
  auto const handle = domfix::DocBuilder::make_analyzer(setup.engine, kModule);
  setup.plugin->trigger_reply = [](auto const&) { return std::string("false"); };
  domfix::DocBuilder doc("John Doe", handle);
  Concept* person = doc.concept("Person", 0, 1);
  doc.concept("PersonGiv", 0, 0);
  doc.concept("PersonFam", 1, 1);
  qor::instances::apply(&doc.blackboard());
  EXPECT_FALSE(person->did);
  ASSERT_EQ(person->lid, 1);
  EXPECT_EQ(setup.plugin->triggers.size(), 2u);
  // Its instance number does not hide it from a later pass; only a key would.
  qor::instances::apply(&doc.blackboard());
  EXPECT_EQ(person->lid, 1);
  EXPECT_EQ(setup.plugin->triggers.size(), 4u);
}

// An empty "instances" option removes the short-term store, so the mention gets a key but no
// instance number.
TEST(LongTermInstanceStoreTest, WithoutShortTermStoreOnlyTheLongTermStoreIsAsked) {
  PluginEngine setup;
  auto const handle = domfix::DocBuilder::make_analyzer(setup.engine, kModule);
  domfix::DocBuilder doc("John", handle, R"({"instances":""})");
  EXPECT_EQ(doc.blackboard().short_term_store, nullptr);
  Concept* person = doc.concept("Person", 0, 0);
  qor::instances::apply(&doc.blackboard());
  EXPECT_EQ(person->did, "k:John");
  EXPECT_FALSE(person->lid);
  EXPECT_EQ(setup.plugin->triggers, std::vector<std::string>{"inst::check_instance(John)"});
}

// With allow_plugins false, the plugin is never asked and no key is set.
TEST(LongTermInstanceStoreTest, DocumentWithoutPluginsGetsNoKey) {
  PluginEngine setup;
  auto const handle = domfix::DocBuilder::make_analyzer(
      setup.engine, R"({"instance_module":"::python::inst","allow_plugins":"false"})");
  domfix::DocBuilder doc("John", handle, R"({"instances":""})");
  Concept* person = doc.concept("Person", 0, 0);
  qor::instances::apply(&doc.blackboard());
  EXPECT_FALSE(person->did);
  EXPECT_TRUE(setup.plugin->triggers.empty());
}

// Within one document, two concepts with the same key share one instance object; a second document
// fetches it again, hence two get_instance calls over the two rounds.
TEST(LongTermInstanceStoreTest, InstancesAreFetchedOncePerDocumentAndKey) {
  PluginEngine setup;
  auto const handle = domfix::DocBuilder::make_analyzer(setup.engine, kModule);
  qor::instances::IStore& store = *handle->get()->long_term_store();
  for (int round = 0; round < 2; ++round) {
    domfix::DocBuilder doc("a b", handle);
    Concept* first = doc.concept("City", 0, 0);
    Concept* second = doc.concept("City", 1, 1);
    first->did = second->did = "k:x";
    auto const instance = store.get_instance(doc.blackboard(), first);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(store.get_instance(doc.blackboard(), second), instance);
    // These values come from the test plugin's get_instance reply for key "k:x".
    EXPECT_EQ(instance->attributes.get_attribute("name"), "x");
    EXPECT_EQ(instance->attributes.get_attribute("rank"), "2");
  }
  std::vector<std::string> const calls = setup.plugin->calls_made();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "inst::get_instance(k:x)"), 2);
}

// Empty text and a non-object reply both give an instance with no attributes; a nested object is
// kept as its JSON text; malformed JSON throws.
TEST(LongTermInstanceStoreTest, InstanceTexts) {
  EXPECT_TRUE(qor::instances::convert_string_to_instance("")->attributes.empty());
  EXPECT_TRUE(qor::instances::convert_string_to_instance("[1]")->attributes.empty());
  EXPECT_EQ(qor::instances::convert_string_to_instance(R"({"a":{"b":1}})")
                ->attributes.get_attribute("a"),
            R"({"b":1})");
  EXPECT_THROW(qor::instances::convert_string_to_instance("{"), std::exception);
}

}  // namespace
