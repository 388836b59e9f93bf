/*
 * Tests the conjecture collector directly on a built document. Learning a span under a URI with
 * attribute text stores an entry keyed by the span's text, and apply_conjecture later tags other
 * whole-token occurrences of that text, which share the entry's attribute store. The fixture links
 * the collector to the blackboard before any learning takes place, and learn always covers one
 * token. Other tests cover URIs that are refused, conflicting types, _ending and _replace
 * variants, malformed patterns, deletion, multi-token entries and how attribute lists are written.
 */
#include "entities/conjecture.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/attributes.h"
#include "document/blackboard.h"
#include "document/stream_collection.h"
#include "domain/concept_collector.h"
#include "support/domfix/doc_builder.h"
#include "support/log_capture.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// "Uri[b,e)" of every live concept of the document but its sentences.
std::string concepts(qor::Blackboard const& blackboard) {
  // Builds a space-separated list of non-deleted, non-Sentence concepts in sentence order; an
  // empty string means none.
  std::string out;
  for (qor::Annotation& sentence : *blackboard.annotations) {
    for (qor::Annotation& member : static_cast<qor::Sentence&>(sentence).annotations) {
      if (member.type != qor::Annotation::kConcept) continue;
      auto const& c = static_cast<qor::Concept const&>(member);
      if (c.state.test(qor::Concept::deleted) || c.uri == "Sentence") continue;
      out += (out.empty() ? "" : " ") + c.uri + "[" + std::to_string(c.begin_offset) + "," +
             std::to_string(c.end_offset) + ")";
    }
  }
  return out;
}

// Unlike concepts(), this also returns deleted concepts, so a nullptr here means nothing other
// than a Sentence starts at begin.
qor::Concept* concept_at(qor::Blackboard const& blackboard, std::uint32_t begin) {
  for (qor::Annotation& sentence : *blackboard.annotations) {
    for (qor::Annotation& member : static_cast<qor::Sentence&>(sentence).annotations) {
      if (member.type == qor::Annotation::kConcept && member.begin_offset == begin &&
          static_cast<qor::Concept&>(member).uri != "Sentence") {
        return static_cast<qor::Concept*>(&member);
      }
    }
  }
  return nullptr;
}

// Sentence 1 "company Zorvex" (Zorvex at 8), sentence 2 "hello", sentence 3
// "Zorvex rises" (Zorvex at 21), then "Zorvexs Zorvix" (at 34 and 42).
class ConjectureTest : public ::testing::Test {
 protected:
  // The blackboard's conjecture_collector is set before any test learns, applies or deletes.
  ConjectureTest() { blackboard().conjecture_collector = collector_; }

  qor::Blackboard& blackboard() { return doc_.blackboard(); }

  // Learns token `i` as `uri` with the attribute text.
  qor::Concept* learn(std::size_t i, std::string const& uri, std::string const& attributes) {
    // Ending at the next token makes the span exactly token i; the rule name given is "rule".
    return (*collector_)(doc_.token(i), doc_.token(i)->next, uri, attributes, nullptr, "rule");
  }

  std::vector<std::string> trace() const { return log_.texts(qor::wlog::kTrace); }

  zentak_test::LogCapture log_;
  // The tokens are company(0) Zorvex(1) hello(2) Zorvex(3) rises(4) Zorvexs(5) Zorvix(6); doc_ is
  // declared before collector_, so its blackboard exists when the collector is created.
  domfix::DocBuilder doc_{"company Zorvex\nhello\nZorvex rises\nZorvexs Zorvix"};
  std::shared_ptr<qor::conjecture::Conjector> collector_ =
      qor::create_conjecture_collector(doc_.blackboard());
};

TEST_F(ConjectureTest, ALearntNameBecomesAConceptElsewhereSharingAttributes) {
  ASSERT_NE(learn(1, "Company", R"(@sector="tech")"), nullptr);
  EXPECT_EQ(collector_->entries().count("Zorvex"), 1u);
  qor::apply_conjecture(blackboard());
  // Offset 21 is the Zorvex of the third sentence, so the end is 21 + 6 = 27.
  qor::Concept* found = concept_at(blackboard(), 21);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->uri, "Company");
  EXPECT_EQ(found->end_offset, 27u);
  EXPECT_EQ(found->get_attribute("sector"), "tech");
  // The attribute is read through the entry's store, shared with the first.
  ASSERT_NE(found->attributes.shared_attributes, nullptr);
  EXPECT_EQ(found->attributes.shared_attributes,
            collector_->entries().at("Zorvex")->attributes.shared_attributes);
  EXPECT_THAT(trace(), Contains(HasSubstr("[CONJECTURE]: inplace: Company21:")));
  // Only whole tokens are hit: Zorvexs and Zorvix stay untouched.
  EXPECT_EQ(concept_at(blackboard(), 34), nullptr);
}

TEST_F(ConjectureTest, IntermediateAndFunctionUrisTeachNothing) {
  // An intermediate "$" URI and a "zek::" function URI both leave the entries empty.
  learn(1, "$x", "");
  learn(3, "zek::memento", "");
  EXPECT_THAT(collector_->entries(), IsEmpty());
}

TEST_F(ConjectureTest, AnotherConceptCannotMergeIntoAnEntry) {
  learn(1, "Company", "");
  learn(3, "Org", "");
  // The first type learnt keeps the entry; the conflicting one is only traced.
  EXPECT_THAT(trace(), Contains("[CONJECTURE]: ! Cannot merge types  : Zorvex as Company and Org"));
  EXPECT_EQ(collector_->entries().at("Zorvex")->uri, "Company");
}

TEST_F(ConjectureTest, EndingsAndReplacements) {
  // The ending "s" adds the variant Zorvexs and the replacement e to i adds Zorvix, so both the
  // token at 34 and the token at 42 are found later.
  learn(1, "Company", R"(@_ending="s";_replace="/e/i/")");
  EXPECT_THAT(collector_->entries().count("Zorvexs"), 1u);
  EXPECT_THAT(collector_->entries().count("Zorvix"), 1u);
  qor::apply_conjecture(blackboard());
  EXPECT_NE(concept_at(blackboard(), 34), nullptr);
  EXPECT_NE(concept_at(blackboard(), 42), nullptr);
}

TEST_F(ConjectureTest, ReplacementsWithoutClosingSlashOrWithBadPatterns) {
  // Without the closing slash, no variant is added and only Zorvex is stored.
  learn(1, "Company", R"(@_replace="/e/i")");
  EXPECT_EQ(collector_->entries().size(), 1u);
  // "rises" is learnt before its pattern fails.
  EXPECT_ANY_THROW(learn(4, "Company", R"(@_replace="/(/i/")"));
  EXPECT_EQ(collector_->entries().size(), 2u);
}

TEST_F(ConjectureTest, DeletedEntriesAreIgnoredAndNotLearntAgain) {
  qor::Concept* first = learn(1, "Company", "");
  // Deleting marks the entry instead of removing it, so add_entry refuses the same key, and
  // apply_conjecture traces that it is ignoring the entry without adding a concept at 21.
  qor::delete_conjecture(blackboard(), first, "Company");
  EXPECT_TRUE(collector_->entries().at("Zorvex")->deleted);
  EXPECT_FALSE(collector_->add_entry(first, "Company", "Zorvex"));
  qor::apply_conjecture(blackboard());
  EXPECT_THAT(trace(), Contains(HasSubstr("[CONJECTURE]: ignore: Zorvex=Company")));
  EXPECT_EQ(concept_at(blackboard(), 21), nullptr);
  EXPECT_THAT(trace(), Not(Contains(HasSubstr("adding:"))));
}

TEST(ConjectureSpecialCharactersTest, LearntWithoutThemAndNotFoundWithThem) {
  // Zorvex(0) Inc(1) "."(2), then "see Zorvex Inc" starts at 12, so its Zorvex begins at 16 and
  // Inc ends at 26.
  domfix::DocBuilder doc("Zorvex Inc.\nsee Zorvex Inc");
  auto collector = qor::create_conjecture_collector(doc.blackboard());
  doc.blackboard().conjecture_collector = collector;
  // The end is the token after Inc, so the learnt span is "Zorvex Inc" without the period.
  qor::Concept* learnt = (*collector)(doc.token(0), doc.token(1)->next, "Company", "", nullptr, "r");
  ASSERT_NE(learnt, nullptr);
  EXPECT_EQ(collector->entries().count("Zorvex Inc"), 1u);
  // For this entry the deletion leaves deleted false, so the second occurrence is still tagged.
  qor::delete_conjecture(doc.blackboard(), learnt, "Company");
  EXPECT_FALSE(collector->entries().at("Zorvex Inc")->deleted);
  qor::apply_conjecture(doc.blackboard());
  EXPECT_THAT(concepts(doc.blackboard()), HasSubstr("Company[16,26)"));
}

TEST(AddToStreamTest, WritesAttributesUnescaped) {
  qor::Attributes list;
  std::ostringstream empty;
  qor::add_to_stream(empty, list);
  // An empty list still writes the leading "@".
  EXPECT_EQ(empty.str(), "@");
  list.add("a", "1");
  list.add("b", "2\"");
  std::ostringstream out;
  qor::add_to_stream(out, list);
  // The quote inside a value is written as it stands, so the output holds two quote characters in
  // a row.
  EXPECT_EQ(out.str(), "@a=\"1\";b=\"2\"\"");
}

}  // namespace
