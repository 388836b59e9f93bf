/*
 * Tests RawPtrList, an intrusive doubly linked list over nodes whose next and prev links come from
 * BaseHook. The list keeps head and tail pointers to nodes the caller owns. The names helper reads
 * each list forward and backward so that every link is checked on every step.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zentak/raw_ptr_list.h"

namespace {

using zentak::common::RawPtrList;

// BaseHook<Node> gives each node the next and prev pointers the list links through.
struct Node : zentak::common::BaseHook<Node> {
  explicit Node(char name) : name(name) {}
  char name;
};

// The names front to back, checked against the names back to front so that
// every prev link is verified along with every next link.
std::string names(RawPtrList<Node> const& list) {
  std::string forward, backward;
  for (Node& node : list) forward += node.name;
  for (Node* node = list.tail; node; node = node->prev) {
    // Prepending while walking from the tail rebuilds front-to-back order for comparison.
    backward.insert(backward.begin(), node->name);
  }
  EXPECT_EQ(forward, backward);
  // Head and tail must be null together.
  EXPECT_EQ(list.head == nullptr, list.tail == nullptr);
  if (list.head) {
    EXPECT_EQ(list.head->prev, nullptr);
    EXPECT_EQ(list.tail->next, nullptr);
  }
  return forward;
}

TEST(RawPtrListTest, LinksAtBothEndsAndInTheMiddle) {
  Node a('a'), b('b'), c('c'), d('d'), e('e');
  RawPtrList<Node> list;
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.begin(), list.end());
  list.push_back(&b);
  // insert(pos, node) links the node before pos, here becoming the new head.
  list.insert(&b, &a);       // before the head
  list.push_back(&d);
  list.insert(&d, &c);       // in the middle
  list.insert(nullptr, &e);  // the end position appends
  EXPECT_EQ(names(list), "abcde");
}

TEST(RawPtrListTest, UnlinkFixesNeighboursAndClearsTheNode) {
  Node a('a'), b('b'), c('c'), d('d');
  RawPtrList<Node> list;
  for (Node* node : {&a, &b, &c, &d}) list.push_back(node);
  // unlink reconnects the neighbours and clears the removed node's own links.
  list.unlink(&b);
  EXPECT_EQ(names(list), "acd");
  EXPECT_EQ(b.next, nullptr);
  EXPECT_EQ(b.prev, nullptr);
  list.unlink(&d);
  EXPECT_EQ(names(list), "ac");
  list.unlink(&a);
  EXPECT_EQ(names(list), "c");
  list.unlink(&c);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(names(list), "");
  // An unlinked node can go into a list again.
  list.push_back(&b);
  EXPECT_EQ(names(list), "b");
}

TEST(RawPtrListTest, PopFrontEmptiesTheList) {
  Node a('a'), b('b');
  RawPtrList<Node> list;
  // pop_front on an empty list returns null.
  EXPECT_EQ(list.pop_front(), nullptr);
  list.push_back(&a);
  list.push_back(&b);
  EXPECT_EQ(list.pop_front(), &a);
  // The popped node's next link is cleared.
  EXPECT_EQ(a.next, nullptr);
  EXPECT_EQ(names(list), "b");
  EXPECT_EQ(list.pop_front(), &b);
  EXPECT_EQ(list.pop_front(), nullptr);
  EXPECT_EQ(list.tail, nullptr);
}

TEST(RawPtrListTest, IteratorWalksNextLinks) {
  Node a('a'), b('b');
  RawPtrList<Node> list;
  list.push_back(&a);
  list.push_back(&b);
  auto it = list.begin();
  EXPECT_EQ(it->name, 'a');
  // Postfix increment returns the old position.
  EXPECT_EQ((it++).get(), &a);
  EXPECT_EQ(it.get(), &b);
  EXPECT_EQ(++it, list.end());
  // Iterators compare equal when they point at the same node.
  EXPECT_EQ(RawPtrList<Node>::RawPtrIterator(&b), RawPtrList<Node>::RawPtrIterator(a.next));
}

TEST(RawPtrListTest, MoveLeavesTheSourceEmpty) {
  Node a('a'), b('b');
  RawPtrList<Node> list;
  list.push_back(&a);
  list.push_back(&b);
  // Moving transfers head and tail and leaves the source empty; move assignment on the next lines
  // does the same.
  RawPtrList<Node> moved(std::move(list));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.tail, nullptr);
  EXPECT_EQ(names(moved), "ab");
  list = std::move(moved);
  EXPECT_EQ(names(list), "ab");
  EXPECT_TRUE(moved.empty());
}

}  // namespace
