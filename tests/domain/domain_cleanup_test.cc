/*
 * Tests the cleanup steps run over a document built with DocBuilder: dropping intermediate
 * concepts, purging removed ones, marking output concepts for export, and writing namespace
 * actions as JSON. Each test sets concept state flags by hand, runs one step and then checks
 * either the rendered annotations or the flags.
 */
#include "domain/domain_cleanup.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "domain/output_filter.h"
#include "support/domfix/doc_builder.h"
#include "support/sentence_document.h"

namespace {

using qor::Concept;

// Sentence 0 as render_annotations writes it.
std::string render(domfix::DocBuilder& doc) {
  return zentak_test::render_annotations(*doc.sentence(0));
}

// Treats an unset parents holder as zero, so a cleared link and one never set read the same.
std::size_t parent_count(Concept const* c) { return c->parents ? c->parents->size() : 0; }

TEST(DomainCleanupTest, IntermediateAndRemovedConceptsGo) {
  domfix::DocBuilder doc("a b c d");
  Concept* tmp = doc.concept("$tmp", 0, 1);
  Concept* city = doc.concept("City", 0, 0);
  city->parents.emplace({tmp});
  Concept* gone = doc.concept("Gone", 2, 2);
  Concept* inner = doc.concept("Inner", 2, 2);
  inner->parents.emplace({gone});
  gone->state.set(Concept::deleted);
  Concept* removed = doc.concept("Removed", 3, 3);
  removed->state.set(Concept::to_delete);
  ASSERT_EQ(render(doc), "[Sentence [$tmp [City a ] b ] [xGone [Inner c ] ] [Removed d ] ]");

  // Marks $tmp as to_delete and unlinks it from City, but leaves it in the annotations until the
  // purge.
  qor::remove_intermediate_concepts(doc.blackboard());
  EXPECT_TRUE(tmp->state.test(Concept::to_delete));
  EXPECT_EQ(parent_count(city), 0u);
  // The marker after b closed $tmp alone.
  EXPECT_EQ(render(doc), "[Sentence [$tmp [City a ] b [xGone [Inner c ] ] [Removed d ] ]");

  qor::purge_deleted_concepts(doc.blackboard());
  // Deleted concepts stay; removed ones go, with markers that closed only them.
  EXPECT_EQ(render(doc), "[Sentence [City a ] b [xGone [Inner c ] ] d ]");
  // Gone stays rendered, yet Inner's link to it is cleared.
  EXPECT_EQ(parent_count(inner), 0u);
}

TEST(DomainCleanupTest, ExportMarksAreOnlyEverSet) {
  domfix::DocBuilder doc("a b c");
  Concept* city = doc.concept("City", 0, 0);
  Concept* person = doc.concept("Person", 1, 1);
  Concept* marked = doc.concept("Marked", 2, 2);
  marked->state.set(Concept::import);
  city->state.set(Concept::deleted);
  auto filter = std::make_shared<qor::OutputFilter>();
  filter->add("City");
  filter->add("Sentence");
  filter->build();

  // City is marked although it is deleted, and listing Sentence in the filter is what marks the
  // sentence annotation below.
  qor::mark_output_concepts_as_import(doc.blackboard(), filter);
  EXPECT_TRUE(city->state.test(Concept::import));  // deleted ones too
  EXPECT_FALSE(person->state.test(Concept::import));
  EXPECT_TRUE(marked->state.test(Concept::import));
  auto* sentence = static_cast<Concept*>(doc.sentence(0)->annotations.head);
  EXPECT_TRUE(sentence->state.test(Concept::import));

  // With no filter every concept is marked, including Person, which the filter above left alone.
  qor::mark_output_concepts_as_import(doc.blackboard(), nullptr);
  EXPECT_TRUE(person->state.test(Concept::import));
}

TEST(DomainCleanupTest, NamespaceActionsAsJson) {
  std::map<std::string, qor::NamespaceAction> actions;
  actions["grammar"].concept_names = {"Town", "City"};
  actions["last"];
  // Names come out sorted, City before Town, and a namespace with no names still gets an empty
  // array.
  EXPECT_EQ(qor::to_json(actions).dump(), R"({"grammar":["City","Town"],"last":[]})");
  EXPECT_EQ(qor::to_json({}).dump(), "{}");
}

}  // namespace
