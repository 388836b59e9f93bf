/*
 * Tests the rule functions that edit concepts: the filter, push_att and inherit calls, plus the
 * helpers count_valid_attributes and inherit_attributes. Each test builds a document with
 * DocBuilder, adds the concepts a call works on, and adds a call concept whose own attributes are
 * its arguments. It then runs the call through apply_function, or invokes a handler directly, and
 * checks state bits, attributes, logs or stderr. Calls made through apply_function may only be
 * queued, so the copy tests run apply_delayed_functions before looking at the targets.
 */
#include "matching/concept_editing.h"

#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "entities/conjecture.h"
#include "matching/rule_functions.h"
#include "support/domfix/doc_builder.h"
#include "support/log_capture.h"

namespace {

using qor::Concept;
using qor::runtime::Context;

// The expected strings read from bit 3 down to bit 0, so "1001" means bits 3 and 0 are set and
// "0001" means only bit 0.
std::string bits(Concept const* c) { return c->state.to_string().substr(2); }  // bits 3..0

// "Ann Lee met Bob": a filter call and a Person over "Ann Lee", a nested
// Person and a Personal over "Lee", a First over "Ann" made by the outer
// Person, and an unrelated Initial over "Ann".
struct FilterFixture {
  // Tokens are Ann 0, Lee 1, met 2, Bob 3, and concept() takes the first and last token index, so
  // the call and the outer Person cover tokens 0 and 1.
  FilterFixture() : doc("Ann Lee met Bob") {
    call = doc.concept("zek::filter", 0, 1);
    person = doc.concept("Person", 0, 1);
    first = doc.concept("First", 0, 0);
    // Makes the outer Person First's parent, which is why the filter on Person below also marks
    // First but leaves Initial, on the same token, alone.
    first->parents.emplace(1, person);
    initial = doc.concept("Initial", 0, 0);
    inner = doc.concept("Person", 1, 1);
    personal = doc.concept("Personal", 1, 1);
    gender(person, "f");
    gender(inner, "m");
  }
  static void gender(Concept* c, char const* value) { c->add("gender", value, qor::kOwnList); }
  // Builds the Context from the call concept alone, so the span the filter works on is the call's
  // own span.
  void run() { qor::apply_function(doc.blackboard(), Context(&doc.blackboard(), call)); }

  domfix::DocBuilder doc;
  Concept* call;
  Concept* person;
  Concept* first;
  Concept* initial;
  Concept* inner;
  Concept* personal;
};

TEST(ConceptEditingTest, FilterDeletesTheNamedConceptsOfTheSpan) {
  // The empty string adds no bookkeeping attribute; the other two add one, and every form must
  // give the same bits.
  for (char const* extra : {"", "_rule", "_domain"}) {
    FilterFixture f;
    f.call->add("concept", "Person", qor::kOwnList);
    if (*extra != '\0') f.call->add(extra, "r1", qor::kOwnList);  // bookkeeping keeps the form
    f.run();
    EXPECT_EQ(bits(f.person), "1001") << extra;
    EXPECT_EQ(bits(f.inner), "1001") << extra;
    EXPECT_EQ(bits(f.first), "1001") << extra;
    EXPECT_EQ(bits(f.initial), "0000") << extra;
    EXPECT_EQ(bits(f.personal), "0000") << extra;
    // The call itself gets only bit 0, unlike the deleted concepts that also get bit 3.
    EXPECT_EQ(bits(f.call), "0001") << extra;
  }
}

// A deleted concept's learnt name is not found elsewhere in the document; a
// filter that deletes another concept leaves the entry alone.
TEST(ConceptEditingTest, FilterUnlearnsTheDeletedConceptsConjecture) {
  // Only the Person pattern reaches the concept the entry was learnt from; Personal covers just
  // "Lee" and is a different concept.
  for (auto const& [pattern, unlearnt] : {std::pair{"Person", true}, {"Personal", false}}) {
    FilterFixture f;
    auto collector = qor::create_conjecture_collector(f.doc.blackboard());
    f.doc.blackboard().conjecture_collector = collector;
    // Registers the outer Person's text so that entries() has a key to look up after the filter
    // runs.
    ASSERT_TRUE(collector->add_entry(f.person, "Person", "Ann Lee"));
    f.call->add("concept", pattern, qor::kOwnList);
    f.run();
    // at() throws if the entry is gone, so this also checks that unlearning flags the entry rather
    // than erasing it.
    EXPECT_EQ(collector->entries().at("Ann Lee")->deleted, unlearnt) << pattern;
  }
}

// An argument besides "concept" turns the call into a value removal: only gender "f" goes, so the
// inner Person keeps "m" and no concept gets the delete bits.
TEST(ConceptEditingTest, FilterWithMoreArgumentsRemovesOnlyThoseValues) {
  FilterFixture f;
  f.call->add("concept", "Person", qor::kOwnList);
  f.call->add("gender", "f", qor::kOwnList);
  f.run();
  EXPECT_EQ(bits(f.person), "0000");
  EXPECT_EQ(bits(f.inner), "0000");
  EXPECT_FALSE(f.person->has_attribute("gender"));
  EXPECT_EQ(f.inner->get_attribute("gender"), "m");
  EXPECT_EQ(bits(f.call), "0001");
}

TEST(ConceptEditingTest, FilterPatterns) {
  {
    FilterFixture f;  // an expression: Person and Personal, not Initial
    // Slashes around the name mark a regular expression, matched against each concept name on the
    // span.
    f.call->add("concept", "/Pers.*/", qor::kOwnList);
    f.run();
    EXPECT_EQ(bits(f.person), "1001");
    EXPECT_EQ(bits(f.inner), "1001");
    EXPECT_EQ(bits(f.personal), "1001");
    EXPECT_EQ(bits(f.initial), "0000");
  }
  {
    // On a parse error the message goes to stderr and ends with the pattern, and even the call
    // keeps all bits clear.
    FilterFixture f;  // an expression that does not compile changes nothing
    f.call->add("concept", "/Pers(/", qor::kOwnList);
    testing::internal::CaptureStderr();
    f.run();
    std::string const error = testing::internal::GetCapturedStderr();
    EXPECT_THAT(error, testing::StartsWith("Could not parse regular expression. "));
    EXPECT_THAT(error, testing::EndsWith(":/Pers(/\n"));
    EXPECT_EQ(bits(f.person), "0000");
    EXPECT_EQ(bits(f.call), "0000");
  }
  {
    FilterFixture f;  // a lone slash is an exact name
    Concept* slash = f.doc.concept("/", 0, 1);
    f.call->add("concept", "/", qor::kOwnList);
    f.run();
    EXPECT_EQ(bits(slash), "1001");
    EXPECT_EQ(bits(f.person), "0000");
  }
  {
    // Without a "concept" argument the filter leaves even its own call unmarked.
    FilterFixture f;  // no "concept": nothing at all
    f.run();
    EXPECT_EQ(bits(f.call), "0000");
  }
}

// This call lies over Bob, where no Person lies, so the call concept itself receives the delete
// bits instead.
TEST(ConceptEditingTest, FilterWithoutAMatchOnTheSpanTakesTheCallItself) {
  FilterFixture f;
  Concept* call = f.doc.concept("zek::filter", 3, 3);
  call->add("concept", "Person", qor::kOwnList);
  qor::apply_function(f.doc.blackboard(), Context(&f.doc.blackboard(), call));
  EXPECT_EQ(bits(call), "1001");
}

// Traced: {_rule} gives 1 because a lone attribute counts; {_rule, concept, _domain} still gives 1
// and adding x gives 2, so the two underscore names add nothing once other attributes are present.
TEST(ConceptEditingTest, CountValidAttributes) {
  qor::ConceptAttributes attributes;
  EXPECT_EQ(qor::count_valid_attributes(attributes), 0u);
  attributes.add("_rule", "r", qor::kOwnList);
  EXPECT_EQ(qor::count_valid_attributes(attributes), 1u);  // a lone attribute counts
  attributes.add("concept", "P", qor::kOwnList);
  attributes.add("_domain", "d", qor::kOwnList);
  EXPECT_EQ(qor::count_valid_attributes(attributes), 1u);
  attributes.add("x", "1", qor::kOwnList);
  EXPECT_EQ(qor::count_valid_attributes(attributes), 2u);
}

// "Bob lives in Paris and Rome": a Person over the whole match with its
// own attributes, two Cities inside it.
struct CopyFixture {
  // A call of `function` over the whole match, standing first.
  explicit CopyFixture(char const* function = "zek::push_att")
      : doc("Bob lives in Paris and Rome") {
    // Tokens are Bob 0, lives 1, in 2, Paris 3, and 4, Rome 5; the call, Fact and Person all span
    // tokens 0 to 5.
    call = doc.concept(function, 0, 5);
    top = doc.concept("Fact", 0, 5);
    person = doc.concept("Person", 0, 5);
    person->add("name", "bob", qor::kOwnList);
    person->add("age", "40", qor::kOwnList);
    paris = doc.concept("City", 3, 3);
    rome = doc.concept("City", 5, 5);
  }
  domfix::DocBuilder doc;
  Concept* call;
  Concept* top;
  Concept* person;
  Concept* paris;
  Concept* rome;
};

TEST(ConceptEditingTest, PushAttCopiesToEveryTargetOfTheMatch) {
  CopyFixture f;
  Concept* call = f.call;
  call->add("from", "Person", qor::kOwnList);
  call->add("to", "/Cit.*/", qor::kOwnList);
  call->add("attributes", "name", qor::kOwnList);
  // The handler is invoked directly with Fact as the last Context argument. The copy happens at
  // once, and only the listed "name" reaches both Cities.
  qor::PushAttHandler()(Context(&f.doc.blackboard(), "zek::push_att", nullptr, call, f.top));
  EXPECT_EQ(f.paris->get_attribute("name"), "bob");
  EXPECT_EQ(f.rome->get_attribute("name"), "bob");
  EXPECT_FALSE(f.paris->has_attribute("age"));
  EXPECT_EQ(bits(call), "0000");
}

TEST(ConceptEditingTest, PushAttFromAConceptDefinitionUsesItsArguments) {
  CopyFixture f;
  // These arguments on Person are never read: Paris's country would otherwise flow back into
  // Person.
  f.person->add("to", "Person", qor::kOwnList);  // the concept's own, ignored
  f.person->add("from", "City", qor::kOwnList);
  f.paris->add("country", "fr", qor::kOwnList);
  Context context(&f.doc.blackboard(), "zek::push_att", nullptr, f.person, f.top);
  // The explicit arguments name no "attributes", so every Person attribute is copied, which is why
  // Rome gets age.
  context.arguments = qor::AttributeList{{"from", "Person"}, {"to", "City"}};
  qor::apply_function(f.doc.blackboard(), context);
  // push_att reached through apply_function is queued like inherit, so the targets change only
  // here.
  qor::apply_delayed_functions(f.doc.blackboard());
  EXPECT_EQ(f.paris->get_attribute("name"), "bob");
  EXPECT_EQ(f.rome->get_attribute("age"), "40");
  EXPECT_FALSE(f.person->has_attribute("country"));
}

TEST(ConceptEditingTest, InheritCopiesIntoTheFirstTargetOnly) {
  CopyFixture f("zek::inherit");
  Concept* call = f.call;
  call->add("from", "Person", qor::kOwnList);
  call->add("to", "City", qor::kOwnList);
  qor::apply_function(f.doc.blackboard(), Context(&f.doc.blackboard(), call));
  // Shows that apply_function only queues inherit; Paris gets Person's attributes after the
  // delayed run, and Rome, the second City, never does.
  EXPECT_FALSE(f.paris->has_attribute("name"));  // queued, not run yet
  qor::apply_delayed_functions(f.doc.blackboard());
  EXPECT_EQ(f.paris->get_attribute("name"), "bob");
  EXPECT_EQ(f.paris->get_attribute("age"), "40");
  EXPECT_FALSE(f.rome->has_attribute("name"));
  EXPECT_EQ(bits(call), "0000");
}

TEST(ConceptEditingTest, MissingFromOrToIsLogged) {
  CopyFixture f("zek::inherit");
  Concept* call = f.call;
  call->add("to", "City", qor::kOwnList);
  zentak_test::LogCapture log;
  // Both handlers get a call with "to" but no "from"; push_att's message also lists the call's
  // attributes as key=value pairs each ended by a semicolon.
  qor::InheritAttHandler()(Context(&f.doc.blackboard(), call));
  qor::PushAttHandler()(Context(&f.doc.blackboard(), call));
  EXPECT_THAT(log.texts(qor::wlog::kError),
              testing::ElementsAre("zek::inherit function requires a from and to attributes !",
                                   "zek::push_att function requires a 'from' and 'to' attribute "
                                   "!to=City;"));
  EXPECT_FALSE(f.paris->has_attribute("name"));
}

TEST(ConceptEditingTest, InheritAttributesOntoItselfIsSafe) {
  Concept c("C", 0, 1);
  c.add("a", "1", qor::kOwnList);
  c.add("b", "2", qor::kOwnList);
  // With source and target the same concept, the attribute count stays at 2 after the copy.
  qor::inherit_attributes(&c, &c, "");
  EXPECT_EQ(c.attributes.attributes.size(), 2u);
}

}  // namespace
