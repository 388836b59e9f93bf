/*
 * Tests the concept collector, which places a matched concept over a token span in a sentence's
 * annotation list. It decides whether the match adds a new concept, updates an equal one, or is
 * refused, and where it nests among existing concepts and end markers. SentenceDocument builds
 * "John Smith lives in New York" with fixed tags, inserts concepts by token index, and renders the
 * list in brackets, with "x" before the URI of any concept marked deleted. A table-driven suite
 * covers placement. Single tests cover debug output, updates, plugin-resolved attributes, concept
 * definitions, conditions, delayed plugin calls, profiling and has_crlf.
 */
#include "domain/concept_collector.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/navigation.h"
#include "document/plugin_calls.h"
#include "domain/concept_definition_steps.h"
#include "domain/profiler.h"
#include "foundation/exception.h"
#include "matching/memento_store.h"
#include "support/sentence_document.h"

namespace {

using qor::Concept;
using zentak_test::SentenceDocument;

// Token character offsets are John 0–4, Smith 5–10, lives 11–16, in 17–19, New 20–23 and York
// 24–28. This is why the debug lines show "0:10" for John Smith and "20:28" for New York.
std::string const kPersonText = "John Smith lives in New York";
// "in New York" reads DetAdjNn.
std::vector<std::string> const kPersonPos = {"Prop-Giv", "Prop-Fam", "Vb-Pres",
                                       "Det",      "Adj-Std",  "Nn-Prop"};

// Streams a concept's own attribute list as key=value; pairs, so a concept without attributes
// gives an empty string.
std::string own_attributes(Concept const* c) {
  std::ostringstream out;
  out << c->attributes;
  return out.str();
}

// One call of the collector over tokens first..last; parent is the index of
// an earlier step's concept, or -1.
struct Step {
  char const* uri;
  char const* attributes;
  std::size_t first;
  std::size_t last;
  // An index into the concepts made by earlier set-up steps, passed to the collector as the parent
  // concept.
  int parent = -1;
};

// What the match of a case returns.
enum class Returns { kNull, kNew, kFirstSetUp };

// One placement case. The set_up steps run first and must each return a concept. Then the match
// step runs and its result, the rendered list and its attributes are checked.
struct InsertionCase {
  char const* name;
  std::vector<Step> set_up;
  Step match;
  // kFirstSetUp means the match updated the concept from the first set-up step instead of making a
  // new one.
  Returns returns;
  // The rendered list after the match. A concept that stays in the list but is marked deleted
  // shows "x" before its URI.
  char const* list_after;
  char const* attributes_after;  // of the concept returned
  // The pattern of the returned concept's URI; its match URI when null.
  char const* uri = nullptr;
  // The document text when the case needs another one with the same tokens.
  char const* text = nullptr;
  char const* analyzer_options = "{}";
  // The current domain's concepts that may not span a line feed.
  std::set<std::string> no_crlf = {};
};

// Makes gtest name the case in failure output instead of printing the struct's bytes.
void PrintTo(InsertionCase const& c, std::ostream* out) { *out << c.name; }

class InsertionTableTest : public ::testing::TestWithParam<InsertionCase> {};

// Each case takes a snapshot after set-up. A refused match must return null and leave that
// snapshot unchanged, so refusal has no side effects on the list.
TEST_P(InsertionTableTest, PlacesUpdatesOrRefuses) {
  InsertionCase const& c = GetParam();
  SentenceDocument document(c.text != nullptr ? c.text : kPersonText, kPersonPos,
                            c.analyzer_options);
  document.domain().no_crlf_concepts = c.no_crlf;
  // The resolver of formatted values knows one template.
  document.plugin().trigger_reply = [](std::vector<zentak::plugins::DataObject> const& arguments) {
    return std::string(arguments.at(0).value) == "{capture.text}" ? "New York" : "";
  };
  std::vector<Concept*> made;
  auto const run = [&](Step const& step) {
    return document.insert(
        step.uri, step.attributes, step.first, step.last,
        step.parent < 0 ? nullptr : made.at(static_cast<std::size_t>(step.parent)));
  };
  for (Step const& step : c.set_up) {
    made.push_back(run(step));
    ASSERT_NE(made.back(), nullptr) << step.uri;
  }
  std::string const before = document.snapshot();

  Concept* const result = run(c.match);

  std::string rendered = document.render();
  // Filter URIs carry a generated number. Swapping the real URI for the case's pattern lets
  // list_after hold a regex such as "zek::filter[0-9]+".
  if (result != nullptr && c.uri != nullptr && result->uri != c.uri) {
    // The expected list names the concept by its URI's pattern.
    rendered.replace(rendered.find(result->uri), result->uri.size(), c.uri);
  }
  EXPECT_EQ(rendered, c.list_after);
  // An empty fault string means the list's begin and end markers still nest consistently after the
  // insertion.
  EXPECT_EQ(document.layout_faults(), "");
  switch (c.returns) {
    case Returns::kNull:
      EXPECT_EQ(result, nullptr);
      EXPECT_EQ(document.snapshot(), before) << "a refused match changed the list";
      return;
    case Returns::kFirstSetUp:
      EXPECT_EQ(result, made.front());
      break;
    case Returns::kNew:
      ASSERT_NE(result, nullptr);
      EXPECT_TRUE(std::find(made.begin(), made.end(), result) == made.end());
      break;
  }
  // For example, "A+B+Topic" yields URI "Topic" with canonical=A and canonical=B. inherit="true"
  // merges the nested Person concepts' attributes with the later one winning (gender=f) and drops
  // the underscore key _rule. A failing pos literal keeps only x=1.
  EXPECT_EQ(own_attributes(result), c.attributes_after);
  // With no pattern the match URI is used as the regex; the plain URIs in the table only match
  // themselves.
  EXPECT_THAT(result->uri, ::testing::MatchesRegex(c.uri != nullptr ? c.uri : c.match.uri));
}

// Same-URI rules by span: an equal span updates the existing concept, a crossing one is refused,
// and a nested one is refused unless it asks for match="shortest". At the same start, a shorter
// later match is ignored, while a longer one encloses the earlier concept and marks it deleted. A
// different URI over an equal span encloses the existing concept, unless that concept is its
// parent. A "/…/" pos value is a regex over the joined tags "DetAdjNn", while "Det Nn" fails and
// marks the concept deleted.
INSTANTIATE_TEST_SUITE_P(
    JohnSmithLivesInNewYork, InsertionTableTest,
    ::testing::Values(
        InsertionCase{"EqualSpanUpdates",
                      {{"Person", R"(@a="1")", 0, 1}},
                      {"Person", R"(@b="2")", 0, 1},
                      Returns::kFirstSetUp,
                      "[Sentence [Person John Smith ] lives in New York ]",
                      "a=1;b=2;"},
        InsertionCase{"NestedSameUriIsRefused",
                      {{"Person", "", 0, 1}},
                      {"Person", "", 1, 1},
                      Returns::kNull,
                      "[Sentence [Person John Smith ] lives in New York ]",
                      ""},
        InsertionCase{"ShortestDeletesTheOuterConcept",
                      {{"Person", "", 0, 1}},
                      {"Person", R"(@match="shortest")", 1, 1},
                      Returns::kNew,
                      "[Sentence [xPerson John [Person Smith ] ] lives in New York ]",
                      "match=shortest;"},
        InsertionCase{"LongerSameUriAtTheSameStartIgnoresTheMatch",
                      {{"City", "", 4, 5}},
                      {"City", "", 4, 4},
                      Returns::kNull,
                      "[Sentence John Smith lives in [City New York ] ]",
                      ""},
        InsertionCase{"ShorterSameUriAtTheSameStartNestsAndIsDeleted",
                      {{"City", "", 4, 4}},
                      {"City", "", 4, 5},
                      Returns::kNew,
                      "[Sentence John Smith lives in [City [xCity New ] York ] ]",
                      ""},
        InsertionCase{"ShorterSameUriNestsWithTheConceptsEndingWithIt",
                      {{"City", "", 4, 4}, {"Place", "", 4, 4}},
                      {"City", "", 4, 5},
                      Returns::kNew,
                      "[Sentence John Smith lives in [City [Place [xCity New ] ] York ] ]",
                      ""},
        InsertionCase{"ConceptReachingBeyondTheSpanStaysOutside",
                      {{"Place", "", 4, 5}},
                      {"City", "", 4, 4},
                      Returns::kNew,
                      "[Sentence John Smith lives in [Place [City New ] York ] ]",
                      ""},
        InsertionCase{"OtherUriWithTheSameSpanEndsUpInside",
                      {{"Place", "", 4, 5}},
                      {"City", "", 4, 5},
                      Returns::kNew,
                      "[Sentence John Smith lives in [City [Place New York ] ] ]",
                      ""},
        InsertionCase{"ChildWithItsParentsSpanStaysInside",
                      {{"Place", "", 4, 5}},
                      {"City", "", 4, 5, 0},
                      Returns::kNew,
                      "[Sentence John Smith lives in [Place [City New York ] ] ]",
                      ""},
        InsertionCase{"CrossingSameUriIsRefused",
                      {{"Place", "", 3, 4}},
                      {"Place", "", 4, 5},
                      Returns::kNull,
                      "[Sentence John Smith lives [Place in New ] York ]",
                      ""},
        InsertionCase{"JoinsTheEndMarkerThatFollows",
                      {{"City", "", 4, 5}},
                      {"Place", "", 5, 5},
                      Returns::kNew,
                      "[Sentence John Smith lives in [City New [Place York ] ] ]",
                      ""},
        InsertionCase{"EndingBeforeAConceptGetsAMarkerOfItsOwn",
                      {{"City", "", 4, 5}},
                      {"VP", "", 2, 3},
                      Returns::kNew,
                      "[Sentence John Smith [VP lives in ] [City New York ] ]",
                      ""},
        InsertionCase{"PlusSignsGiveCanonicalValues",
                      {},
                      {"A+B+Topic", "", 2, 2},
                      Returns::kNew,
                      "[Sentence John Smith [Topic lives ] in New York ]",
                      "canonical=A;canonical=B;",
                      "Topic"},
        InsertionCase{"TrailingPlusLeavesAnEmptyUri",
                      {},
                      {"Topic+", "", 2, 2},
                      Returns::kNew,
                      "[Sentence John Smith [ lives ] in New York ]",
                      "canonical=Topic;",
                      ""},
        InsertionCase{"PosPatternPasses",
                      {},
                      {"NP", R"(@pos="/Det.*Nn/")", 3, 5},
                      Returns::kNew,
                      "[Sentence John Smith lives [NP in New York ] ]",
                      ""},
        InsertionCase{"PosLiteralFailsAndMarksDeleted",
                      {},
                      {"NP", R"(@pos="Det Nn";x="1")", 3, 5},
                      Returns::kNew,
                      "[Sentence John Smith lives [xNP in New York ] ]",
                      "x=1;"},
        InsertionCase{"InheritsTheKeyOfTheSecondNamedConcept",
                      {{"Name", R"(@first="John")", 0, 0}, {"Name", R"(@first="Smith")", 1, 1}},
                      {"Person", R"(@inherit="Name[2].first")", 0, 1},
                      Returns::kNew,
                      "[Sentence [Person [Name John ] [Name Smith ] ] lives in New York ]",
                      "first=Smith;"},
        InsertionCase{"InheritsNestedConceptsOfItsUriLatestFirst",
                      {{"Person", R"(@gender="m";_rule="r1")", 0, 0},
                       {"Person", R"(@gender="f";last="Smith")", 1, 1}},
                      {"Person", R"(@inherit="true")", 0, 1},
                      Returns::kNew,
                      "[Sentence [Person [xPerson John ] [xPerson Smith ] ] lives in New York ]",
                      "gender=f;last=Smith;"},
        InsertionCase{"FilterUriGetsItsNumber",
                      {},
                      {"zek::filter", R"(@concept="City")", 4, 5},
                      Returns::kNew,
                      // The call has run: no City to delete, so it goes itself.
                      "[Sentence John Smith lives in [xzek::filter[0-9]+ New York ] ]",
                      "concept=City;",
                      "zek::filter[0-9]+"},
        InsertionCase{"NoCrlfConceptIsRefusedAcrossALineFeed",
                      {},
                      {"City", "", 4, 5},
                      Returns::kNull,
                      "[Sentence John Smith lives in New York ]",
                      "",
                      nullptr,
                      "John Smith lives in New\nYork",
                      "{}",
                      {"City"}},
        InsertionCase{"NoCrlfConceptIsAcceptedAcrossACarriageReturn",
                      {},
                      {"City", "", 4, 5},
                      Returns::kNew,
                      "[Sentence John Smith lives in [City New York ] ]",
                      "",
                      nullptr,
                      "John Smith lives in New\rYork",
                      "{}",
                      {"City"}},
        InsertionCase{"OtherConceptsMaySpanALineFeed",
                      {},
                      {"Place", "", 4, 5},
                      Returns::kNew,
                      "[Sentence John Smith lives in [Place New York ] ]",
                      "",
                      nullptr,
                      "John Smith lives in New\nYork",
                      "{}",
                      {"City"}},
        InsertionCase{"FormattedValueIsResolvedThroughThePlugin",
                      {},
                      {"City", R"(@name=f"{capture.text}";x="1")", 4, 5},
                      Returns::kNew,
                      "[Sentence John Smith lives in [City New York ] ]",
                      "name=New York;x=1;"},
        InsertionCase{"FormattedValueIsDroppedWithoutPlugins",
                      {},
                      {"City", R"(@name=f"{capture.text}";x="1")", 4, 5},
                      Returns::kNew,
                      "[Sentence John Smith lives in [City New York ] ]",
                      "x=1;",
                      nullptr,
                      nullptr,
                      R"({"allow_plugins":"false"})"}),
    [](::testing::TestParamInfo<InsertionCase> const& info) {
      // Each instance is named after its case, so case names must be unique and valid as test
      // names.
      return std::string(info.param.name);
    });

// With dbg "insertion", each match prints "add concept:" with its URI, character span, attributes
// and covered text. The following line gives the outcome: add new, update, ignore, or a filtered
// refusal.
TEST(ConceptCollectorTest, DebugInsertionPrintsEachMatchAndItsOutcome) {
  SentenceDocument document(kPersonText, kPersonPos, R"({"dbg":"insertion"})");
  ::testing::internal::CaptureStdout();
  Concept* const person = document.insert("Person", "", 0, 1);
  document.insert("Person", R"(@b="2")", 0, 1);
  document.insert("Person", "", 0, 0);
  // Once the existing Person is marked filtered, a match over its span is refused instead of
  // updating it.
  person->state.set(Concept::filtered);
  document.insert("Person", "", 0, 1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "add concept:Person:0:10 [John Smith]\n"
            " - add new:Person\n"
            "add concept:Person:0:10@b=2; [John Smith]\n"
            "  - update:Person@\n"
            "add concept:Person:0:4 [John]\n"
            " - ignore:Person\n"
            "add concept:Person:0:10 [John Smith]\n"
            " ! has been filtered (sorry):Person@b=2;\n");

  // An update of a concept marked deleted shows the mark.
  Concept* const city = document.insert("City", "", 4, 5);
  // The "x" at the start of the outcome line shows that the updated concept was marked deleted
  // when it was matched.
  city->state.set(Concept::deleted);
  ::testing::internal::CaptureStdout();
  document.insert("City", "", 4, 5);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "add concept:City:20:28 [New York]\n"
            "x - update:City@\n");

  // Without the dbg option, inserting prints nothing.
  SentenceDocument quiet(kPersonText, kPersonPos);
  ::testing::internal::CaptureStdout();
  quiet.insert("Person", "", 0, 1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// An update clears the deleted mark, adds the given concept as a parent and merges the new
// attributes into the old ones. A filtered concept instead refuses the match and ends up marked
// deleted again.
TEST(ConceptCollectorTest, UpdateMergesClearsDeletedAndAddsTheParent) {
  SentenceDocument document(kPersonText, kPersonPos);
  Concept* const person = document.insert("Person", "", 0, 1);
  Concept* const city = document.insert("City", R"(@a="1")", 4, 5);
  city->state.set(Concept::deleted);
  EXPECT_EQ(document.insert("City", R"(@a="1";b="2")", 4, 5, person), city);
  EXPECT_FALSE(city->state.test(Concept::deleted));
  EXPECT_TRUE(qor::has_parent(city, person));
  EXPECT_EQ(own_attributes(city), "a=1;b=2;");

  // A filtered concept is not revived: the match is refused.
  city->state.set(Concept::filtered);
  EXPECT_EQ(document.insert("City", "", 4, 5), nullptr);
  EXPECT_TRUE(city->state.test(Concept::deleted));
}

TEST(ConceptCollectorTest, MatchStartingAfterAnEndMarkerStartsAtTheNextToken) {
  SentenceDocument document(kPersonText, kPersonPos);
  Concept* const person = document.insert("Person", "", 0, 1);
  qor::RawPtrIterator const marker(person->end_annotation);
  // The end iterator is the annotation after token 2, so the span ends at "lives". The start is
  // Person's end marker, which the collector moves past to token 2, giving offsets 11–16.
  Concept* const verb = (*document.blackboard().collector)(
      marker, qor::RawPtrIterator(document.token(2)->next), "Verb", "", nullptr, "r");
  ASSERT_NE(verb, nullptr);
  EXPECT_EQ(verb->begin_offset, 11u);
  EXPECT_EQ(verb->end_offset, 16u);
  EXPECT_EQ(document.render(), "[Sentence [Person John Smith ] [Verb lives ] in New York ]");
  EXPECT_EQ(document.layout_faults(), "");
}

TEST(ConceptCollectorTest, PointerFormServesTheSameInsertion) {
  SentenceDocument document(kPersonText, kPersonPos);
  qor::IAddConcept& collector = *document.blackboard().collector;
  qor::Annotation const* first = document.token(4);
  Concept* const city =
      collector(first, document.token(5)->next, "City", R"(@a="1")", nullptr, "r");
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(document.render(), "[Sentence John Smith lives in [City New York ] ]");
  // The pointer overload takes the same arguments. A null end pointer throws qor::Exception
  // instead of being treated as the end of the list.
  EXPECT_THROW(collector(first, nullptr, "City", "", nullptr, "r"), qor::Exception);
}

TEST(ConceptCollectorTest, StartOutsideEverySentenceIsRefused) {
  SentenceDocument document(kPersonText, kPersonPos);
  // With no sentence left to hold the start token, the match is refused and the list is unchanged.
  document.blackboard().sentences.clear();
  std::string const before = document.snapshot();
  EXPECT_EQ(document.insert("Person", "", 0, 1), nullptr);
  EXPECT_EQ(document.snapshot(), before);
}

// Filter URIs are numbered by their attribute values and keys together. The same values under the
// same keys reuse a number, while swapped values or another key give a new one. No attributes at
// all gives "zek::filter0".
TEST(ConceptCollectorTest, FilterUrisAreNumberedByTheirArguments) {
  SentenceDocument document(kPersonText, kPersonPos);
  auto const filter_uri = [&document](char const* attributes, std::size_t token) {
    Concept const* c = document.insert("zek::filter", attributes, token, token);
    return c != nullptr ? c->uri : std::string("refused");
  };
  std::string const first = filter_uri(R"(@a="1";b="2")", 0);
  std::string const swapped = filter_uri(R"(@a="2";b="1")", 1);
  std::string const same = filter_uri(R"(@a="1";b="2")", 2);
  std::string const other_key = filter_uri(R"(@a="1";c="2")", 3);
  EXPECT_THAT(first, ::testing::MatchesRegex("zek::filter[0-9]+"));
  EXPECT_EQ(same, first);
  EXPECT_NE(swapped, first) << "values in another order are another call";
  EXPECT_NE(other_key, first) << "the same values under other keys are another call";
  EXPECT_EQ(filter_uri("", 4), "zek::filter0");
}

// With dbg "overlap", a crossing Place is reported by its span 20:28 and still refused without
// touching the list.
TEST(ConceptCollectorTest, OverlapDebugReportsACrossingConceptAndStillRefusesIt) {
  SentenceDocument document(kPersonText, kPersonPos, R"({"dbg":"overlap"})");
  document.insert("Place", "", 3, 4);
  std::string const before = document.snapshot();
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(document.insert("Place", "", 4, 5), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "! we have a overlapping issue. for 20:28:Place\n");
  EXPECT_EQ(document.snapshot(), before);
}

// The outer Place would be marked deleted only if the shortest match were accepted. The line feed
// check refuses the match first, so the outer concept stays as it was.
TEST(ConceptCollectorTest, ShortestMatchRefusedLaterLeavesTheCoveringConcept) {
  SentenceDocument document(kPersonText, kPersonPos);
  Concept* const outer = document.insert("Place", "", 3, 5);
  document.domain().no_crlf_concepts = {"Place"};
  // The same offsets, with a line feed inside "New York".
  document.blackboard().text = "John Smith lives in New\nYork";
  std::string const before = document.snapshot();
  EXPECT_EQ(document.insert("Place", R"(@match="shortest")", 4, 5), nullptr);
  EXPECT_FALSE(outer->state.test(Concept::deleted));
  EXPECT_EQ(document.snapshot(), before);
}

// A URI listed in concept_names gets its id stored on the concept, and an encoded entry is pushed
// into the sentence, which is flagged as changed. An unmapped URI gets id 0 and leaves the
// sentence untouched.
TEST(ConceptCollectorTest, MappedConceptsAreEncodedInTheSentence) {
  SentenceDocument document(kPersonText, kPersonPos);
  qor::DomainFacade& domain = document.domain();
  domain.concept_names = {{"Person", 5}};
  Concept* const person = document.insert("Person", "", 0, 1);
  EXPECT_EQ(person->encoded_id, 5u);
  EXPECT_THAT(document.sentence()->encoded_ids, ::testing::ElementsAre(0x20000005u));
  EXPECT_TRUE(document.sentence()->changed);

  document.sentence()->changed = false;
  document.sentence()->encoded_ids.clear();
  Concept* const city = document.insert("City", "", 4, 5);
  EXPECT_EQ(city->encoded_id, 0u);
  EXPECT_FALSE(document.sentence()->changed);

  // Updates register the mapped concept again, and never an unmapped one.
  EXPECT_EQ(document.insert("City", R"(@a="1")", 4, 5), city);
  EXPECT_THAT(document.sentence()->encoded_ids, ::testing::IsEmpty());
  EXPECT_FALSE(document.sentence()->changed);
  EXPECT_EQ(document.insert("Person", R"(@a="1")", 0, 1), person);
  EXPECT_THAT(document.sentence()->encoded_ids, ::testing::ElementsAre(0x20000005u));
  EXPECT_TRUE(document.sentence()->changed);
}

// With dbg "rule_info", each new concept gets a _domain attribute holding the last three path
// parts of the domain file. For example, "/opt/zentak/domains/geo/places.dom" gives
// "domains/geo/places.dom", and a bare name is kept whole. Without the option, nothing is added.
TEST(ConceptCollectorTest, RuleInfoAddsTheDomainsLastThreePathComponents) {
  SentenceDocument document(kPersonText, kPersonPos, R"({"dbg":"rule_info"})");
  document.domain("/opt/zentak/domains/geo/places.dom");
  EXPECT_EQ(own_attributes(document.insert("City", R"(@a="1")", 4, 5)),
            "_domain=domains/geo/places.dom;a=1;");
  document.domain("places.dom");
  EXPECT_EQ(own_attributes(document.insert("Verb", "", 2, 2)), "_domain=places.dom;");

  SentenceDocument plain(kPersonText, kPersonPos);
  plain.domain("/opt/zentak/domains/geo/places.dom");
  EXPECT_EQ(own_attributes(plain.insert("City", "", 4, 5)), "");
}

// Each f"..." value is sent to the plugin's resolve_formated_attribute call. An empty reply drops
// the key ("none"), and "{rule}" is dropped without a call. The match context is left pointing at
// the new concept.
TEST(ConceptCollectorTest, FormattedValuesAreResolvedThroughThePlugin) {
  SentenceDocument document(kPersonText, kPersonPos);
  document.plugin().trigger_reply = [](std::vector<zentak::plugins::DataObject> const& arguments) {
    return std::string(arguments.at(0).value) == "{capture.text}" ? "New York" : "";
  };
  Concept* const city = document.insert(
      "City", R"(@full=f"{capture.text}";bad=f"{rule}";none=f"{capture.nothing}";x="1")", 4, 5);
  EXPECT_EQ(own_attributes(city), "full=New York;x=1;");
  // The invalid section never reaches the plugin.
  EXPECT_THAT(
      document.plugin().triggers,
      ::testing::ElementsAre("zentak.plugin::resolve_formated_attribute({capture.text})",
                             "zentak.plugin::resolve_formated_attribute({capture.nothing})"));
  EXPECT_EQ(qor::plugins::get_match_context().concept, city);

  // An update resolves the incoming values the same way.
  EXPECT_EQ(document.insert("City", R"(@again=f"{capture.text}")", 4, 5), city);
  EXPECT_EQ(own_attributes(city), "again=New York;full=New York;x=1;");
}

// A definition adds its attributes to the new concept, resolving formatted ones through the
// plugin. Each function in it then adds an enclosing concept in order: Place around City, then the
// plugin function around Place. The Place concept gets its own definition's attributes and the
// function's arguments with their quotes removed. The plugin function is also queued to run later.
TEST(ConceptCollectorTest, ConceptDefinitionsAddAttributesAndConcepts) {
  SentenceDocument document(kPersonText, kPersonPos);
  document.plugin().trigger_reply = [](std::vector<zentak::plugins::DataObject> const&) {
    return "resolved";
  };
  qor::DomainFacade& domain = document.domain();
  qor::ConceptDefinition city;
  city.attributes.add("kind", "place");
  city.attributes.add("label", R"(f"{capture.text}")");
  city.functions.emplace_back("Place", qor::AttributeList{{"level", "\"town\""}});
  city.functions.emplace_back("::python::geo::locate", qor::AttributeList{});
  domain.concept_definitions["City"] = city;
  qor::ConceptDefinition place;
  place.attributes.add("from", "definition");
  domain.concept_definitions["Place"] = place;

  Concept* const added = document.insert("City", "", 4, 5);
  EXPECT_EQ(own_attributes(added), "kind=place;label=resolved;");
  EXPECT_EQ(document.render(),
            "[Sentence John Smith lives in [::python::geo::locate [Place [City New York ] ] ] ]");
  EXPECT_EQ(document.layout_faults(), "");
  // The Place concept's start comes right before City's in the list, so City's prev is the Place
  // concept.
  Concept const* const place_concept = static_cast<Concept const*>(added->prev);
  EXPECT_EQ(own_attributes(place_concept), "from=definition;level=town;");
  ASSERT_EQ(document.blackboard().delayed_functions.size(), 1u) << "a plugin function is queued";
  EXPECT_EQ(document.blackboard().delayed_functions.front().second.name, "::python::geo::locate");
  // The domain's definitions are only read.
  EXPECT_EQ(domain.concept_definitions["City"].attributes.get_attribute("label"),
            R"(f"{capture.text}")");
}

// Functions named zek:: add no concept of their own. Instead, applying the definitions leaves the
// function's name and unquoted arguments in the context. No trigger reply is set here, so the
// formatted label is resolved to nothing.
TEST(ConceptCollectorTest, DefinitionFunctionsLeaveTheirCallInTheContext) {
  SentenceDocument document(kPersonText, kPersonPos);
  qor::DomainFacade& domain = document.domain();
  // The resolver of formatted values returns nothing.
  qor::ConceptDefinition city;
  city.attributes.add("kind", "place");
  city.attributes.add("label", R"(f"{capture.text}")");
  city.functions.emplace_back("zek::push_att", qor::AttributeList{{"to", "\"Person\""}});
  domain.concept_definitions["City"] = city;
  qor::ConceptDefinition town;
  town.functions.emplace_back("zek::inherit", qor::AttributeList{{"from", "Name"}});
  domain.concept_definitions["Town"] = town;

  Concept* const added = document.insert("City", "", 4, 5);
  EXPECT_EQ(own_attributes(added), "kind=place;") << "an unresolved value is missing";

  // The concrete collector type is needed to call apply_concept_definitions directly with a
  // context built by hand.
  auto& collector = dynamic_cast<qor::AddConceptToCollection&>(*document.blackboard().collector);
  qor::SentenceInfo* const sentence = &document.blackboard().sentences.front().second;
  using Arguments = qor::AttributeList;
  qor::runtime::Context city_context(&document.blackboard(), sentence, added, added);
  qor::apply_concept_definitions(collector, domain.concept_definitions, added, city_context);
  EXPECT_EQ(city_context.name, "zek::push_att");
  EXPECT_EQ(city_context.arguments, Arguments({{"to", "Person"}}));

  // Changing the URI makes the Town definition apply. zek::inherit receives an extra "to" argument
  // naming the concept's URI.
  added->uri = "Town";
  qor::runtime::Context town_context(&document.blackboard(), sentence, added, added);
  qor::apply_concept_definitions(collector, domain.concept_definitions, added, town_context);
  EXPECT_EQ(town_context.name, "zek::inherit");
  EXPECT_EQ(town_context.arguments, Arguments({{"from", "Name"}, {"to", "Town"}}));
}

// A _condition of the form key=value holds only while the memento store has that key with that
// value. Without a store, with another value, or without "=" at all, the concept is added but
// marked deleted. The condition attribute itself is kept.
TEST(ConceptCollectorTest, ConditionsNeedTheirMementosInForce) {
  SentenceDocument document(kPersonText, kPersonPos);
  document.domain();
  EXPECT_TRUE(
      document.insert("City", R"(@_condition="topic=geo")", 4, 5)->state.test(Concept::deleted))
      << "no memento store";
  document.blackboard().memento_store = std::make_shared<qor::MementoStore>();
  document.blackboard().memento_store->add("topic", "geo", 5);
  Concept* const held = document.insert("Place", R"(@_condition="topic=geo")", 4, 5);
  EXPECT_FALSE(held->state.test(Concept::deleted));
  EXPECT_EQ(own_attributes(held), "_condition=topic=geo;");
  EXPECT_TRUE(
      document.insert("Town", R"(@_condition="topic=sport")", 4, 5)->state.test(Concept::deleted));
  EXPECT_TRUE(
      document.insert("Area", R"(@_condition="topic")", 4, 5)->state.test(Concept::deleted));
}

// The queued call's context holds the call concept itself, the outermost concept reached through
// its parents (Person, through Name), and the sentence it sits in.
TEST(ConceptCollectorTest, TopLevelCaptureOfTheMatchReachesTheContext) {
  SentenceDocument document(kPersonText, kPersonPos);
  Concept* const outer = document.insert("Person", "", 0, 1);
  Concept* const inner = document.insert("Name", "", 0, 1, outer);
  Concept* const call = document.insert("::python::names::check", "", 1, 1, inner);
  ASSERT_NE(call, nullptr);
  ASSERT_EQ(document.blackboard().delayed_functions.size(), 1u);
  qor::runtime::Context const& context = document.blackboard().delayed_functions.front().second;
  EXPECT_EQ(context.concept, call);
  EXPECT_EQ(context.top_concept, outer);
  EXPECT_EQ(context.sentence->sentence, document.sentence());
}

// Matching the plugin call again over its own span updates it. The update moves the call out to
// enclose City, which covers the same span, and queues the call a second time.
TEST(ConceptCollectorTest, UpdatedCallEnclosesTheConceptsItCoversAndRunsAgain) {
  SentenceDocument document(kPersonText, kPersonPos);
  auto const& queue = document.blackboard().delayed_functions;
  Concept* const call = document.insert("::python::geo::check", "", 4, 5);
  document.insert("City", "", 4, 5);  // the same span: placed around the call
  document.insert("Place", "", 4, 4);
  ASSERT_EQ(document.render(),
            "[Sentence John Smith lives in [City [::python::geo::check [Place New ] York ] ] ]");
  EXPECT_EQ(document.insert("::python::geo::check", "", 4, 5), call);
  EXPECT_EQ(document.render(),
            "[Sentence John Smith lives in [::python::geo::check [City [Place New ] York ] ] ]");
  EXPECT_EQ(document.layout_faults(), "");
  EXPECT_EQ(queue.size(), 2u);

  // An update failing its "pos" condition neither moves nor calls.
  document.insert("Town", "", 4, 5);
  // "Nn" is a literal pos and the span reads "AdjNn", so the update fails. The call is marked
  // deleted, stays inside the newly added Town, and is not queued again.
  EXPECT_EQ(document.insert("::python::geo::check", R"(@pos="Nn")", 4, 5), call);  // AdjNn
  EXPECT_TRUE(call->state.test(Concept::deleted));
  EXPECT_EQ(document.render(),
            "[Sentence John Smith lives in [Town [x::python::geo::check [City "
            "[Place New ] York ] ] ] ]");
  EXPECT_EQ(queue.size(), 2u);
}

// When the pos condition fails, the steps after it are skipped: no inheritance, no definition
// attributes and no queued call. The concept is still added, marked deleted.
TEST(ConceptCollectorTest, FailedPosConditionStopsTheLaterSteps) {
  SentenceDocument document(kPersonText, kPersonPos);
  qor::DomainFacade& domain = document.domain();
  domain.concept_names = {{"Tag", 4}};
  qor::ConceptDefinition tag;
  tag.attributes.add("kind", "defined");
  domain.concept_definitions["::python::geo::tag"] = tag;
  domain.concept_definitions["Tag"] = tag;

  // "in" reads Det.
  Concept* const call = document.insert("::python::geo::tag", R"(@pos="Vb";inherit="true")", 3, 3);
  ASSERT_NE(call, nullptr);
  EXPECT_TRUE(call->state.test(Concept::deleted));
  EXPECT_EQ(own_attributes(call), "inherit=true;") << "no inheritance, no definition";
  EXPECT_TRUE(document.blackboard().delayed_functions.empty()) << "no call";

  // An update failing the condition is not registered for the matcher again.
  Concept* const mapped = document.insert("Tag", "", 2, 2);
  document.sentence()->encoded_ids.clear();
  document.sentence()->changed = false;
  EXPECT_EQ(document.insert("Tag", R"(@pos="Det")", 2, 2), mapped);
  EXPECT_TRUE(mapped->state.test(Concept::deleted));
  EXPECT_TRUE(document.sentence()->encoded_ids.empty());
  EXPECT_FALSE(document.sentence()->changed);
}

// Records "rule id:URI" for each hit the collector reports.
class RecordingProfiler : public qor::profiler::Profiler {
 public:
  void hit(std::string const& rule_id, Concept const* concept) override {
    hits.push_back(rule_id + ":" + concept->uri);
  }
  std::vector<std::string> hits;
};

// The "profiler" option installs the profiling collector, which reports only matches that return a
// concept. The rules.zek:4 update of the same Person is reported, while the single-token Person at
// rules.zek:5 is ignored and not reported.
TEST(ConceptCollectorTest, ProfilingCollectorReportsEachConceptReturned) {
  SentenceDocument document(kPersonText, kPersonPos, R"({"profiler":"true"})");
  auto const profiler = std::make_shared<RecordingProfiler>();
  document.blackboard().profiler = profiler;
  qor::IAddConcept& collector = *document.blackboard().collector;
  collector(qor::RawPtrIterator(document.token(0)), qor::RawPtrIterator(document.token(1)->next),
            "Person", "", nullptr, "rules.zek:3");
  qor::Annotation const* first = document.token(0);
  collector(first, document.token(1)->next, "Person", "", nullptr, "rules.zek:4");
  collector(first, document.token(0)->next, "Person", "", nullptr, "rules.zek:5");  // refused
  EXPECT_THAT(profiler->hits, ::testing::ElementsAre("rules.zek:3:Person", "rules.zek:4:Person"));

  SentenceDocument plain(kPersonText, kPersonPos);
  EXPECT_EQ(dynamic_cast<qor::AddConceptToCollectionProfiler*>(plain.blackboard().collector.get()),
            nullptr);
}

// In "a\rb\nc" the line feed sits at offset 3. The span 0–3 stops before it and 0–4 includes it,
// so the end is exclusive. A carriage return never counts, and a span starting after the text
// gives false. With no text at all, the check is false.
TEST(ConceptCollectorTest, HasCrlfLooksAtLineFeedsInTheSpanOnly) {
  SentenceDocument document("a\rb\nc");
  EXPECT_FALSE(qor::has_crlf(document.blackboard(), 0, 3));
  EXPECT_TRUE(qor::has_crlf(document.blackboard(), 0, 4));
  EXPECT_FALSE(qor::has_crlf(document.blackboard(), 4, 99));
  document.blackboard().text = nullptr;
  EXPECT_FALSE(qor::has_crlf(document.blackboard(), 0, 4));
}

// A word the sentence splitter joined across a line break holds none.
TEST(ConceptCollectorTest, HasCrlfPassesOverJoinedWords) {
  // Offsets run a0 -1 \n2 b3 space4 c5 -6 \r7 \n8 d9 \n10 e11. The joins 1–3 and 6–9 cover the
  // line feeds at 2 and 8, so 0–10 finds none, while 0–11 and 3–11 reach the free line feed at 10.
  SentenceDocument document("a-\nb c-\r\nd\ne");
  document.blackboard().hyphen_joins = {{1, 3}, {6, 9}};
  EXPECT_FALSE(qor::has_crlf(document.blackboard(), 0, 10));
  EXPECT_TRUE(qor::has_crlf(document.blackboard(), 0, 11));
  EXPECT_TRUE(qor::has_crlf(document.blackboard(), 3, 11));
}

}  // namespace
