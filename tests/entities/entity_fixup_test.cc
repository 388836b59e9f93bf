/*
 * Tests fix_entities on a document given hand-made readings and concepts. Guessed readings of
 * tokens inside a live Person or Company are replaced by a proper-name reading spelled as in the
 * text, while Countries, deleted concepts and readings that are not guessed keep their guesses or
 * stay as they are.
 */
#include "entities/entity_fixup.h"

#include <string>

#include <gtest/gtest.h>

#include "support/domfix/doc_builder.h"

namespace {

// The readings of a token as "stem+POS+feature...", joined by " | ".
std::string readings(qor::Token const* token) {
  std::string out;
  for (qor::MorphData const& reading : token->morph_data) {
    out += (out.empty() ? "" : " | ") + reading.stem + "+" + reading.pos;
    for (std::string const& feature : reading.features) out += "+" + feature;
  }
  return out;
}

TEST(FixEntitiesTest, GuessedReadingsInsideNamedEntities) {
  domfix::DocBuilder doc("John Zorvex met Zorvex in Zorvex and Zorvex");
  // Token 1 gets a plain noun reading, a guessed reading and a verb reading, which show each kind
  // of change.
  doc.reading(1, "zorvex+Nn+Sg").reading(1, "zorvex+Nn+guess").reading(1, "zorve+V+Pres");
  doc.reading(0, "John+Prop+giv");
  for (std::size_t i : {3, 5, 7}) doc.reading(i, "zorvex+Nn+guess");
  doc.concept("Person", 0, 1);
  doc.concept("Country", 3, 3);
  doc.concept("Person", 5, 5)->state.set(qor::Concept::deleted);
  doc.concept("Company", 7, 7);
  doc.concept("Org", 7, 7);  // nested: its tokens are the company's too

  qor::fix_entities(*doc.blackboard().annotations);

  EXPECT_EQ(readings(doc.token(0)), "John+Prop+giv");
  // The guess becomes Zorvex+Prop-Std and the verb loses its Pres feature, while the noun stays
  // unchanged.
  EXPECT_EQ(readings(doc.token(1)), "zorvex+Nn+Sg | Zorvex+Prop-Std | zorve+V");
  EXPECT_EQ(readings(doc.token(3)), "zorvex+Nn+guess");  // a Country
  EXPECT_EQ(readings(doc.token(5)), "zorvex+Nn+guess");  // a deleted Person
  // Inside the nested Company and Org, the single guess is replaced.
  EXPECT_EQ(readings(doc.token(7)), "Zorvex+Prop-Std");
}

}  // namespace
