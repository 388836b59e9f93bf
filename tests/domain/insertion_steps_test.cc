// The steps that insertion runs on a placed concept, called directly on
// concepts that the collector has laid out.

#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/inheritance.h"
#include "document/navigation.h"
#include "document/nested_deletion.h"
#include "domain/concept_conditions.h"
#include "domain/formatted_attributes.h"
#include "foundation/logging.h"
#include "support/sentence_document.h"

namespace {

using qor::Concept;
using zentak_test::SentenceDocument;

// Six tokens, each paired by position with one entry of kPos. Tokens 3 to 5, "in New York", carry
// Det, Adj-Std and Nn-Prop.
std::string const kSmithText = "John Smith lives in New York";
std::vector<std::string> const kPos = {"Prop-Giv", "Prop-Fam", "Vb-Pres",
                                       "Det",      "Adj-Std",  "Nn-Prop"};

TEST(PosFilterTest, AnyValueMayAcceptAndAllAreRemoved) {
  SentenceDocument document(kSmithText, kPos);
  Concept* const np = document.insert("NP", "", 3, 5);  // DetAdjNn
  // Each value is added as a pos attribute on np. passes is the expected result of
  // apply_pos_filter, and a failing filter also marks np deleted.
  struct Case {
    std::vector<char const*> values;
    bool passes;
  } const cases[] = {
      {{"/Det.*Nn/"}, true},
      {{"/Det/"}, false},  // the whole sequence must match
      {{"Det Adj Nn"}, true},  // spaces removed: the literal DetAdjNn
      {{"Det Nn"}, false},
      {{"Vb", "/.*Adj.*/"}, true},
      {{"/"}, false},  // a single slash is a literal
  };
  // state.reset() clears the deleted bit left by an earlier failing case, so each case starts
  // unmarked. The values are added again each time because the filter removes the pos attribute
  // whether it passes or fails.
  for (Case const& c : cases) {
    np->state.reset();
    for (char const* value : c.values) np->add("pos", value, qor::kOwnList);
    // One matching value is enough: in the fifth case "Vb" fails, but .*Adj.* matches DetAdjNn, so
    // the concept passes.
    EXPECT_EQ(qor::apply_pos_filter(np), c.passes) << c.values.front();
    EXPECT_EQ(np->state.test(Concept::deleted), !c.passes) << c.values.front();
    EXPECT_FALSE(np->has_attribute("pos"));
  }
  np->state.reset();
  // With no pos attribute, the filter passes and marks nothing.
  EXPECT_TRUE(qor::apply_pos_filter(np)) << "no condition";
  np->add("pos", "/Det(/", qor::kOwnList);
  // An unbalanced group inside slashes is not a valid regular expression, and apply_pos_filter
  // lets the exception reach the caller.
  EXPECT_ANY_THROW(qor::apply_pos_filter(np));
}

TEST(InheritanceTest, ReferenceCountsConceptsOfTheGroupFromItsStart) {
  SentenceDocument document(kSmithText, kPos);
  // Name has first and _rule. The references below return only first=John, so _rule is not
  // collected.
  document.insert("Name", R"(@first="John";_rule="r")", 0, 0);
  Concept* const person = document.insert("Person", "", 0, 1);
  // A concept of the same span placed before the person belongs to its group.
  Concept* const group_start = document.insert("Mention", R"(@first="outer")", 0, 1);
  // The Mention, inserted after person but placed before it, is where person's group starts. A
  // null concept gives null.
  ASSERT_EQ(qor::align_begin_concept(person), group_start);
  EXPECT_EQ(qor::align_begin_concept(nullptr), nullptr);

  // Streams what collect_inheritance_attribute returns for person and a reference, as key=value;
  // for each attribute.
  auto const collected = [person](char const* reference) {
    std::ostringstream out;
    out << qor::collect_inheritance_attribute(person, reference);
    return out.str();
  };
  // References count from 1 within the group. Name[1] takes every collected attribute of the
  // single Name, while a dotted reference such as Mention[1].first takes only the named one.
  EXPECT_EQ(collected("Name[1]"), "first=John;");
  EXPECT_EQ(collected("Mention[1].first"), "first=outer;");
  EXPECT_EQ(collected("Name[2].first"), "") << "only one Name inside";
  EXPECT_EQ(collected("Person[1]"), "") << "the concept itself does not count";
  EXPECT_EQ(collected("Name[1].last"), "");
}

TEST(InheritanceTest, ReferenceThatDoesNotParseIsLogged) {
  // The message list and the logger last for the process: the static initialiser runs add_logger
  // once, and the lambda keeps pushing into the same list.
  static std::vector<std::string>* messages = new std::vector<std::string>();
  static bool const added = qor::wlog::add_logger(
      {qor::wlog::kRuntime, qor::wlog::kDebug, [](unsigned short, char const* message) {
         // 23 is the length of the prefix "Could not parse inherit", so only that message is kept.
         if (std::strncmp(message, "Could not parse inherit", 23) == 0)
           messages->push_back(message);
       }});
  ASSERT_TRUE(added);
  SentenceDocument document(kSmithText, kPos);
  document.insert("Name", R"(@first="John")", 0, 0);
  // Index 0 does not parse, since counting starts at 1. The inherit attribute is still taken away
  // and nothing is copied, and one message is logged.
  Concept* const person = document.insert("Person", R"(@inherit="Name[0]")", 0, 1);
  EXPECT_FALSE(person->has_attribute("inherit"));
  EXPECT_FALSE(person->has_attribute("first"));
  EXPECT_THAT(*messages,
              ::testing::ElementsAre("Could not parse inherit attribute, check your rules"));
}

TEST(InheritanceTest, AnaphoraKeepsItsInheritValues) {
  SentenceDocument document(kSmithText, kPos);
  document.insert("zek::anaphora", "", 0, 0);
  // A zek::anaphora concept keeps inherit="true" among its attributes, while the Person concepts
  // in the neighbouring tests lose it.
  Concept* const anaphora = document.insert("zek::anaphora", R"(@inherit="true")", 0, 1);
  EXPECT_EQ(anaphora->get_attribute("inherit"), "true");
}

TEST(InheritanceTest, InheritedValuesGoToTheSharedList) {
  SentenceDocument document(kSmithText, kPos);
  Concept* const nested = document.insert("Nested", R"(@gender="f")", 0, 0);
  Concept* const person = document.insert("Person", "", 0, 1);
  // The uri becomes Person after insertion, and with inherit true, apply_inheritance copies gender
  // from this nested concept.
  nested->uri = "Person";
  // With a shared list present, the inherited value lands there rather than in person's own list,
  // and inherit leaves the own list.
  person->attributes.shared_attributes = std::make_shared<qor::Attributes>();
  person->add("inherit", "true", qor::kOwnList);
  qor::apply_inheritance(person);
  EXPECT_FALSE(person->attributes.attributes.has_attribute("inherit"));
  EXPECT_EQ(person->attributes.shared_attributes->get_attribute("gender"), "f");
}

// X over two nested X, the later one matched with "match" = "shortest".
TEST(NestedDeletionTest, ShortestNestedConceptKeepsEveryMarkOff) {
  SentenceDocument document(kSmithText, kPos);
  Concept* const first = document.insert("X", "", 0, 0);
  Concept* const shortest = document.insert("X", R"(@match="shortest")", 1, 1);
  // Outer spans tokens 0 to 1, over first at 0 and shortest at 1. Inserting it marks only outer as
  // deleted.
  Concept* const outer = document.insert("X", "", 0, 1);
  EXPECT_TRUE(outer->state.test(Concept::deleted));
  EXPECT_FALSE(first->state.test(Concept::deleted)) << "no concept is left half-marked";
  EXPECT_FALSE(shortest->state.test(Concept::deleted));
  // In the render, the deleted outer concept shows as xX, wrapping the two kept X concepts.
  EXPECT_EQ(document.render(), "[Sentence [xX [X John ] [X Smith ] ] lives in New York ]");
}

TEST(NestedDeletionTest, ShortestConceptAtTheSameStartIsMarkedLikeTheOthers) {
  SentenceDocument document(kSmithText, kPos);
  // Here the shortest X starts at the same token as the outer X. It is the one marked deleted,
  // while the outer one stays.
  Concept* const shortest = document.insert("X", R"(@match="shortest")", 0, 0);
  Concept* const outer = document.insert("X", "", 0, 1);
  EXPECT_FALSE(outer->state.test(Concept::deleted));
  EXPECT_TRUE(shortest->state.test(Concept::deleted));
}

TEST(NestedDeletionTest, ChildrenByParentOrUriAndTheirDescendants) {
  SentenceDocument document(kSmithText, kPos);
  // C spans tokens 0 to 3. Child and Grandchild get their parents explicitly. Other lies inside
  // C's span and takes C's uri. Unrelated lies inside with another uri and no parent.
  Concept* const c = document.insert("C", "", 0, 3);
  Concept* const child = document.insert("Child", "", 0, 1, c);
  Concept* const grandchild = document.insert("Grandchild", "", 1, 1, child);
  Concept* const same_uri = document.insert("Other", "", 3, 3);
  same_uri->uri = "C";
  Concept* const unrelated = document.insert("Unrelated", "", 2, 2);

  // Marks by parent link, down through descendants, and by equal uri inside C's span, but not C
  // itself or Unrelated. It returns true when all marks were made.
  EXPECT_TRUE(qor::mark_childeren_as_deleted(c, Concept::filtered));
  EXPECT_TRUE(child->state.test(Concept::filtered));
  EXPECT_TRUE(grandchild->state.test(Concept::filtered));
  EXPECT_TRUE(same_uri->state.test(Concept::filtered));
  EXPECT_FALSE(unrelated->state.test(Concept::filtered));
  EXPECT_FALSE(c->state.test(Concept::filtered));
  EXPECT_FALSE(child->state.test(Concept::deleted)) << "only the bit asked for";

  // A shortest grandchild starting after the child fails the call, which
  // takes back the child's mark and leaves the bits set before.
  grandchild->state.set(Concept::shorted_match);
  EXPECT_FALSE(qor::mark_childeren_as_deleted(c, Concept::deleted));
  EXPECT_FALSE(child->state.test(Concept::deleted));
  EXPECT_FALSE(grandchild->state.test(Concept::deleted));
  EXPECT_TRUE(child->state.test(Concept::filtered));

  // Bit index 6 is refused with std::out_of_range instead of a false return.
  EXPECT_THROW(qor::mark_childeren_as_deleted(c, 6), std::out_of_range);
}

TEST(NestedDeletionTest, RangeFormRefusesAnEmptyRangeOrNoConcept) {
  SentenceDocument document(kSmithText, kPos);
  Concept* const c = document.insert("C", "", 0, 0);
  // A range of two tokens, with no concept at its start, is refused.
  EXPECT_FALSE(qor::mark_childeren_as_deleted(qor::RawPtrIterator(document.token(0)),
                                              qor::RawPtrIterator(document.token(1)), "C",
                                              Concept::deleted));
  // A range that stops at c->next is refused, while one that stops at c->end_annotation is
  // accepted.
  EXPECT_FALSE(qor::mark_childeren_as_deleted(qor::RawPtrIterator(c), qor::RawPtrIterator(c->next),
                                              "C", Concept::deleted));
  EXPECT_TRUE(qor::mark_childeren_as_deleted(
      qor::RawPtrIterator(c), qor::RawPtrIterator(c->end_annotation), "C", Concept::deleted));

  // A refused range keeps no mark, not even on the concept's children.
  Concept* const outer = document.insert("Outer", "", 1, 2);
  Concept* const child = document.insert("Child", "", 1, 1, outer);
  // Child comes right after outer, so a range ending at child holds outer alone and is refused
  // before anything is marked.
  ASSERT_EQ(outer->next, child);
  EXPECT_FALSE(qor::mark_childeren_as_deleted(
      qor::RawPtrIterator(outer), qor::RawPtrIterator(child), "Outer", Concept::deleted));
  EXPECT_FALSE(child->state.test(Concept::deleted));
  // The form over the concept's own range.
  EXPECT_TRUE(
      qor::mark_childeren_as_deleted(document.sentence()->annotations, outer, Concept::filtered));
  EXPECT_TRUE(child->state.test(Concept::filtered));
}

TEST(TopLevelCaptureTest, FollowsFirstParentsAtMostFiveSteps) {
  std::vector<std::unique_ptr<Concept>> chain;
  // Eight concepts C0 to C7, each with the next as its only parent, so C0 leads up to C7.
  for (int i = 0; i < 8; ++i)
    chain.push_back(std::make_unique<Concept>("C" + std::to_string(i), 0, 1));
  for (int i = 0; i + 1 < 8; ++i) chain[i]->parents.emplace(1, chain[i + 1].get());
  // From C5, two steps reach C7, which has no parents. From C0, the walk stops after five steps at
  // C5, although C7 lies further up.
  EXPECT_EQ(qor::get_top_level_capture_group(chain[5].get()), chain[7].get());
  EXPECT_EQ(qor::get_top_level_capture_group(chain[0].get()), chain[5].get());
  EXPECT_EQ(qor::get_top_level_capture_group(chain[7].get()), chain[7].get());
  EXPECT_EQ(qor::get_top_level_capture_group(nullptr), nullptr);
  // An empty parents list ends the walk just as an absent one does.
  chain[7]->parents.emplace();  // present but empty
  EXPECT_EQ(qor::get_top_level_capture_group(chain[6].get()), chain[7].get());
  // With C6 as C7's parent, the walk from C6 goes C7, C6, C7, C6, C7 and stops on C7 after its
  // five steps.
  chain[7]->parents->push_back(chain[6].get());  // a cycle ends after five steps
  EXPECT_EQ(qor::get_top_level_capture_group(chain[6].get()), chain[7].get());
}

TEST(FormattedAttributesTest, UnresolvableValuesLeaveWithTheirKeys) {
  SentenceDocument document(kSmithText, kPos);
  // The plugin answers "text" to every trigger, so any value sent to it resolves to text.
  document.plugin().trigger_reply = [](std::vector<zentak::plugins::DataObject> const&) {
    return "text";
  };
  qor::runtime::Context const context(&document.blackboard());
  qor::Attributes list;
  // a has no braced section and is dropped. b goes through the plugin. c keeps its second value,
  // kept, without a plugin call. d is invalid and dropped. e stays as the plain value it is.
  list.add(qor::Attributes::value_type("a", qor::AttributeFormatValue{"no section", ""}));
  list.add(qor::Attributes::value_type("b", qor::AttributeFormatValue{"{capture.x}", ""}));
  list.add(qor::Attributes::value_type("c", qor::AttributeFormatValue{"{capture.y}", "kept"}));
  list.add(qor::Attributes::value_type("d", qor::AttributeFormatInvalidValue()));
  list.add("e", "plain");
  qor::resolve_attributes(document.blackboard(), list, context);
  std::ostringstream out;
  out << list;
  EXPECT_EQ(out.str(), "b=text;c=kept;e=plain;");
  // Only b reached the plugin, as resolve_formated_attribute with the raw value as its argument.
  EXPECT_THAT(document.plugin().triggers,
              ::testing::ElementsAre("zentak.plugin::resolve_formated_attribute({capture.x})"));
  // A braced name with no dotted part resolves to an empty string.
  EXPECT_EQ(qor::resolve_attribute(document.blackboard(), "{capture}", context), "");
}

}  // namespace
