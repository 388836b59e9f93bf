/*
 * Unit tests for the short-term instance store and the instance pass. Each test builds a small
 * document with DocBuilder, adds concepts over token ranges, runs qor::instances::apply, and then
 * checks three things: the instance number (lid) each mention got, the attributes it took from its
 * instance, and the store's key index, pending lists and counter. The document option "instances"
 * decides which concept URIs the store handles, and whether the document has a store at all. The
 * Person tests rely on the person helper to attach the given and family parts that the pass reads.
 */
#include "entities/instances.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/blackboard.h"
#include "entities/instance.h"
#include "support/domfix/doc_builder.h"

namespace {

using qor::Concept;
using qor::instances::short_term::Store;

// Reaches the short-term store's internals; only valid when the document has a store, so not for
// options that name no concepts.
Store& short_term(domfix::DocBuilder& doc) {
  return static_cast<Store&>(*doc.blackboard().short_term_store);
}

// A person over tokens first..last, with a given part on token `given` and
// a family part on token `family` that holds a family name (-1: no part).
Concept* person(domfix::DocBuilder& doc, std::size_t first, std::size_t last, int given,
                int family) {
  // The Person is added first and its parts after it, each over a single token inside the Person's
  // range; a part index of -1 adds no part, so 0..0 with given -1 is a family name alone.
  Concept* added = doc.concept("Person", first, last);
  if (given >= 0) doc.concept("PersonGiv", given, given);
  if (family >= 0) {
    doc.concept("PersonFam", family, family);
    doc.concept("FamilyName", family, family);
  }
  return added;
}

// The table shows three rules: no option gives the default Person and GivenName, naming Person
// also brings GivenName, and $tmp is dropped, so "$tmp" alone leaves no store.
TEST(InstanceStoreTest, DocumentOptionNamesTheHandledConcepts) {
  struct Case {
    char const* options;
    std::set<std::string> uris;  // empty: no store
  };
  for (Case const& c : std::vector<Case>{
           {nullptr, {"Person", "GivenName"}},
           {R"({"instances":""})", {}},
           {R"({"instances":"Company"})", {"Company"}},
           {R"({"instances":"Person,City"})", {"City", "GivenName", "Person"}},
           // Intermediate concepts are removed after each domain run.
           {R"({"instances":"$tmp,Org"})", {"Org"}},
           {R"({"instances":"$tmp"})", {}},
       }) {
    // The third builder argument is the document option string; nullptr means the document has no
    // such option.
    domfix::DocBuilder doc("a", "{}", c.options);
    SCOPED_TRACE(c.options != nullptr ? c.options : "(none)");
    if (c.uris.empty()) {
      EXPECT_EQ(doc.blackboard().short_term_store, nullptr);
    } else {
      EXPECT_EQ(short_term(doc).instance_concepts, c.uris);
    }
  }
}

// Only Company is handled here, so the Person at token 4 is ignored, and the Company at token 1
// lies inside tokens 0..1, so it is not offered.
TEST(InstanceStoreTest, ConceptsWithOneCanonicalShareOneInstance) {
  domfix::DocBuilder doc("Acme Inc hired Acme staff", "{}", R"({"instances":"Company"})");
  Concept* full = doc.concept("Company", 0, 1);
  full->add("canonical", "Acme", qor::kSharedIfAny);
  Concept* inner = doc.concept("Company", 1, 1);  // nested: not offered
  Concept* later = doc.concept("Company", 3, 3);
  later->add("canonical", "Acme", qor::kSharedIfAny);
  Concept* other = doc.concept("Person", 4, 4);  // not handled

  qor::instances::apply(&doc.blackboard());

  EXPECT_EQ(full->lid, 1);
  EXPECT_EQ(later->lid, 1);
  EXPECT_FALSE(inner->lid);
  EXPECT_FALSE(other->lid);
  // The later mention takes its text from the shared instance, whose own text attribute is checked
  // below.
  EXPECT_EQ(later->get_attribute("text"), "Acme");
  auto const instance = doc.blackboard().short_term_store->get_instance(doc.blackboard(), later);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->get_attribute("text"), "Acme");
}

// The family name alone joins instance 1 and takes its given, family and canonical attributes.
TEST(InstanceStoreTest, FullNameThenFamilyNameAlone) {
  domfix::DocBuilder doc("John Smith met Smith");
  Concept* full = person(doc, 0, 1, 0, 1);
  Concept* family = person(doc, 3, 3, -1, 3);
  qor::instances::apply(&doc.blackboard());
  EXPECT_EQ(full->lid, 1);
  EXPECT_EQ(family->lid, 1);
  EXPECT_EQ(family->get_attribute("given"), "John");
  EXPECT_EQ(family->get_attribute("family"), "Smith");
  EXPECT_EQ(family->get_attribute("canonical"), "John Smith");
}

// A family name met before any full name waits in pending_family until the pass ends; its own
// gender stays on it and is not copied to the full name.
TEST(InstanceStoreTest, FamilyNameWaitsForTheFullNameAndKeepsItsGender) {
  domfix::DocBuilder doc("Smith met John Smith");
  Concept* family = person(doc, 0, 0, -1, 0);
  family->add("gender", "f", qor::kSharedIfAny);
  Concept* full = person(doc, 2, 3, 2, 3);
  qor::instances::apply(&doc.blackboard());
  EXPECT_EQ(full->lid, 1);
  EXPECT_EQ(family->lid, 1);
  EXPECT_EQ(family->get_attribute("canonical"), "John Smith");
  EXPECT_EQ(family->attributes.attributes.get_attribute("gender"), "f");
  EXPECT_FALSE(full->attributes.has_attribute("gender"));
  EXPECT_TRUE(short_term(doc).pending_family.empty());
}

// Keys are lower case: "John" is indexed as "john", and the later given name alone finds instance
// 1 through that key.
TEST(InstanceStoreTest, GivenNameJoinsThroughItsKey) {
  domfix::DocBuilder before("John Smith met John");
  Concept* full = person(before, 0, 1, 0, 1);
  Concept* given = person(before, 3, 3, 3, -1);
  qor::instances::apply(&before.blackboard());
  EXPECT_EQ(full->lid, 1);
  EXPECT_EQ(given->lid, 1);
  EXPECT_EQ(short_term(before).key_index.count("john"), 1u);

  // Before the full name it waits, and the end of the pass joins it.
  domfix::DocBuilder after("John met John Smith");
  // With no full name yet, this mention waits in pending_given, and the end of the pass joins it.
  Concept* waiting = person(after, 0, 0, 0, -1);
  Concept* later = person(after, 2, 3, 2, 3);
  qor::instances::apply(&after.blackboard());
  EXPECT_EQ(later->lid, 1);
  EXPECT_EQ(waiting->lid, 1);
  EXPECT_EQ(waiting->get_attribute("family"), "Smith");
  EXPECT_TRUE(short_term(after).pending_given.empty());
}

// "J." fits "John", so J. Smith joins instance 1; Mary does not fit John, so Mary Smith starts
// instance 2 even though both share the key "smith".
TEST(InstanceStoreTest, AbbreviatedGivenNameFindsTheInstanceThroughTheFamilyName) {
  domfix::DocBuilder doc("John Smith met J. Smith and Mary Smith");
  Concept* full = person(doc, 0, 1, 0, 1);
  Concept* abbreviated = person(doc, 3, 4, 3, 4);
  Concept* mary = person(doc, 6, 7, 6, 7);
  qor::instances::apply(&doc.blackboard());
  EXPECT_EQ(full->lid, 1);
  EXPECT_EQ(abbreviated->lid, 1);
  EXPECT_EQ(mary->lid, 2);
  EXPECT_EQ(mary->get_attribute("canonical"), "Mary Smith");
  // One key can point to several instances, kept in the order they were made.
  EXPECT_EQ(short_term(doc).key_index.at("smith"), (std::vector<std::int64_t>{1, 2}));
}

// With genitive "s", each single name part is indexed with and without the ending; the full name
// is indexed only as it stands.
TEST(InstanceStoreTest, GenitiveFormsOfNewPersonsAreIndexed) {
  domfix::DocBuilder doc("John Smith");
  doc.blackboard().genitive = "s";
  person(doc, 0, 1, 0, 1);
  qor::instances::apply(&doc.blackboard());
  auto const& index = short_term(doc).key_index;
  for (char const* key : {"smith", "smiths", "john", "johns", "john smith"}) {
    EXPECT_EQ(index.count(key), 1u) << key;
  }
  EXPECT_EQ(index.count("john smiths"), 0u);
}

// Taken together, the cases show the rules: a prefix with or without a dot fits, one initial per
// word fits only when written together, a space between initials or a missing letter does not, and
// case counts.
TEST(InstanceStoreTest, AbbreviationsOfGivenNames) {
  struct Case {
    char const* name;
    char const* abbreviation;
    bool fits;
  };
  for (Case const& c : std::vector<Case>{
           {"John", "J.", true},
           {"John", "Jo", true},
           {"Karel Tomis", "K.T.", true},
           {"\xC5\x81ukasz", "\xC5\x81u", true},  // Łukasz, Łu
           {"John Ronald", "J-R.", true},
           {"John Ronald", "J.", false},
           {"", "", true},
           {"Karel Tomis", "K.", false},
           {"John", "Jn", false},
           {"Karel Tomis", "K. T.", false},
           {"John", "", false},
           {"\xC5\x81ukasz", "\xC5\x81o", false},
           {"\xC5\x81ukasz", "\xC5\x82u", false},  // case counts: ł is not Ł
       }) {
    EXPECT_EQ(qor::instances::compare_abbreviation_name(c.name, c.abbreviation), c.fits)
        << c.name << " / " << c.abbreviation;
  }
}

// The counter stays 1: the re-offered concept gets back instance 1 instead of a new number.
TEST(InstanceStoreTest, LaterPassHandlesNumberedConceptsAgain) {
  domfix::DocBuilder doc("Acme met Acme", "{}", R"({"instances":"Company"})");
  Concept* first = doc.concept("Company", 0, 0);
  qor::instances::apply(&doc.blackboard());
  ASSERT_EQ(first->lid, 1);
  // The second pass offers the numbered concept again: with its number
  // taken away, it gets it back, and the new mention joins it.
  first->lid.reset();
  Concept* second = doc.concept("Company", 2, 2);
  qor::instances::apply(&doc.blackboard());
  EXPECT_EQ(first->lid, 1);
  EXPECT_EQ(second->lid, 1);
  EXPECT_EQ(short_term(doc).counter, 1);
}

// A concept that already has a key is left alone, so no instance is made and the counter stays 0.
TEST(InstanceStoreTest, InstanceKeyMakesThePassSkipAConcept) {
  domfix::DocBuilder doc("Acme", "{}", R"({"instances":"Company"})");
  Concept* keyed = doc.concept("Company", 0, 0);
  keyed->did = "k:Acme";
  qor::instances::apply(&doc.blackboard());
  EXPECT_FALSE(keyed->lid);
  EXPECT_EQ(short_term(doc).counter, 0);
}

}  // namespace
