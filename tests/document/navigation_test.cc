/*
 * Tests find_next_token and find_previous_token, which step from a position in a sentence's
 * annotation list and count only tokens. Concepts, end markers and end of stream are skipped, and
 * a missing or invalid step gives null. It also tests has_parent and remove_parent on a concept's
 * optional parents vector, including nulls and duplicates.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/navigation.h"

namespace {

using qor::Annotation;
using qor::Concept;
using qor::RawPtrIterator;
using qor::Token;

// Sentence, a, Person, b, c, end(Person), d, end(Sentence), end of stream;
// `nodes` holds them in that order.
class NavigationTest : public ::testing::Test {
 protected:
  // Each end marker is given the concept it closes before the nodes are appended in text order.
  NavigationTest() : sentence_(0, 7) {
    auto* whole = new Concept("Sentence", 0, 7);
    auto* person = new Concept("Person", 2, 5);
    auto* person_end = new qor::EndAnnotation(5);
    auto* whole_end = new qor::EndAnnotation(7);
    person_end->add(person);
    whole_end->add(whole);
    for (Annotation* node : std::vector<Annotation*>{
             whole, new Token("a", 0, 1), person, new Token("b", 2, 3), new Token("c", 4, 5),
             person_end, new Token("d", 6, 7), whole_end, new qor::EndOfStream(7)}) {
      sentence_.annotations.push_back(node);
      nodes.push_back(node);
    }
  }

  RawPtrIterator at(int index) const { return RawPtrIterator(nodes[index]); }

  // Maps a null result to "(none)" so that a missing token compares as text.
  static std::string literal(Token const* token) { return token ? token->literal : "(none)"; }

  qor::Sentence sentence_;
  std::vector<Annotation*> nodes;
};

TEST_F(NavigationTest, NextTokenSkipsConceptsAndMarkers) {
  struct Case {
    int from, n;
    std::string token;
  } const cases[] = {
      {2, 1, "b"}, {2, 2, "c"}, {2, 3, "d"}, {2, 4, "(none)"}, {0, 1, "a"}, {1, 1, "b"},
      {5, 1, "d"}, {7, 1, "(none)"}, {8, 1, "(none)"}, {2, 0, "(none)"}, {2, -1, "(none)"},
  };
  for (auto const& c : cases) {
    // The start node is never counted: from Person (2), n=3 passes b, c, skips the end marker and
    // yields d. From token a (1), n=1 yields b. n of 0 or less yields null.
    EXPECT_EQ(literal(qor::find_next_token(at(c.from), c.n)), c.token) << c.from << " " << c.n;
  }
}

TEST_F(NavigationTest, PreviousTokenSkipsConceptsAndMarkers) {
  struct Case {
    int from, n;
    std::string token;
  } const cases[] = {
      {5, 1, "c"}, {5, 2, "b"}, {5, 3, "a"}, {5, 4, "(none)"}, {8, 1, "d"},
      {2, 1, "a"}, {1, 1, "(none)"}, {0, 1, "(none)"}, {5, 0, "(none)"},
  };
  for (auto const& c : cases) {
    // From the Person end marker (5), tokens c, b and a are found; a fourth step back reaches only
    // the Sentence concept and gives null. From token a itself nothing precedes.
    EXPECT_EQ(literal(qor::find_previous_token(at(c.from), c.n)), c.token) << c.from << " " << c.n;
  }
}

TEST_F(NavigationTest, EndPositionFindsNoToken) {
  // A default-constructed iterator is the end position, and both directions give null from it.
  EXPECT_EQ(qor::find_previous_token(RawPtrIterator(), 1), nullptr);
  EXPECT_EQ(qor::find_next_token(RawPtrIterator(), 1), nullptr);
}

TEST(ParentTest, HasAndRemoveParent) {
  Concept child("C", 0, 1), a("A", 0, 1), b("B", 0, 1), stranger("S", 0, 1);
  EXPECT_FALSE(qor::has_parent(&child, &a));
  // Removing from an unset parents list leaves it unset.
  qor::remove_parent(&child, &a);
  EXPECT_FALSE(child.parents.has_value());

  // The list may hold nulls and the same parent twice.
  child.parents.emplace(std::vector<Concept*>{&a, nullptr, &b, &a});
  EXPECT_TRUE(qor::has_parent(&child, &b));
  EXPECT_FALSE(qor::has_parent(&child, &stranger));
  // A null candidate is never a parent, even when the list holds null.
  EXPECT_FALSE(qor::has_parent(&child, nullptr));

  qor::remove_parent(&child, &stranger);
  EXPECT_EQ(*child.parents, (std::vector<Concept*>{&a, nullptr, &b, &a}));
  // Only the first occurrence of a is removed.
  qor::remove_parent(&child, &a);
  EXPECT_EQ(*child.parents, (std::vector<Concept*>{nullptr, &b, &a}));
  for (Concept* p : {&a, &b}) qor::remove_parent(&child, p);
  qor::remove_parent(&child, nullptr);
  // After the last entry, the null, is removed, the vector stays present but empty, which differs
  // from unset.
  ASSERT_TRUE(child.parents.has_value());
  EXPECT_TRUE(child.parents->empty());
}

}  // namespace
