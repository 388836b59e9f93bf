// An intrusive doubly linked list over raw pointers: the links live in the
// nodes (a BaseHook base), so linking, unlinking and walking never allocate,
// and a node can be unlinked in constant time from its own pointer.
//
// The list never owns its nodes by itself; each user states who does (see
// delete_nodes below for the owners that delete them).

#ifndef ZENTAK_RAW_PTR_LIST_H_
#define ZENTAK_RAW_PTR_LIST_H_

#include <cstddef>
#include <iterator>

namespace zentak {
namespace common {

// The links of a node of a RawPtrList<T>; T derives from BaseHook<T>. Both
// are null while the node is in no list; the first node of a list has a null
// `prev`, the last a null `next`. A node is in at most one list at a time.
template <typename T>
struct BaseHook {
  T* next = nullptr;
  T* prev = nullptr;
};

template <typename T>
struct RawPtrList {
  // A forward iterator wrapping one node pointer; null is the end position.
  class RawPtrIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;

    RawPtrIterator() = default;
    explicit RawPtrIterator(T* node) : node_(node) {}

    T* get() const { return node_; }
    T& operator*() const { return *node_; }
    T* operator->() const { return node_; }

    RawPtrIterator& operator++() {
      node_ = node_->next;
      return *this;
    }
    RawPtrIterator operator++(int) {
      RawPtrIterator before = *this;
      node_ = node_->next;
      return before;
    }

    friend bool operator==(RawPtrIterator a, RawPtrIterator b) { return a.node_ == b.node_; }
    friend bool operator!=(RawPtrIterator a, RawPtrIterator b) { return a.node_ != b.node_; }

   private:
    T* node_ = nullptr;
  };
  using iterator = RawPtrIterator;

  RawPtrList() = default;
  // Copies would alias the same nodes; a moved-from list is empty.
  RawPtrList(RawPtrList const&) = delete;
  RawPtrList& operator=(RawPtrList const&) = delete;
  RawPtrList(RawPtrList&& other) noexcept : head(other.head), tail(other.tail) {
    other.head = other.tail = nullptr;
  }
  RawPtrList& operator=(RawPtrList&& other) noexcept {
    head = other.head;
    tail = other.tail;
    other.head = other.tail = nullptr;
    return *this;
  }

  bool empty() const { return head == nullptr; }
  RawPtrIterator begin() const { return RawPtrIterator(head); }
  RawPtrIterator end() const { return RawPtrIterator(); }

  // Links `node`, which is in no list, after the tail.
  void push_back(T* node) { insert(nullptr, node); }

  // Links `node`, which is in no list, just before `position`, a node of this
  // list; a null position appends.
  void insert(T* position, T* node) {
    node->next = position;
    node->prev = position ? position->prev : tail;
    if (node->prev) {
      node->prev->next = node;
    } else {
      head = node;
    }
    if (position) {
      position->prev = node;
    } else {
      tail = node;
    }
  }

  // Takes `node`, a node of this list, out of it and clears its links.
  void unlink(T* node) {
    if (node->prev) {
      node->prev->next = node->next;
    } else {
      head = node->next;
    }
    if (node->next) {
      node->next->prev = node->prev;
    } else {
      tail = node->prev;
    }
    node->next = node->prev = nullptr;
  }

  // Unlinks and returns the first node, or null for an empty list.
  T* pop_front() {
    T* node = head;
    if (node) unlink(node);
    return node;
  }

  T* head = nullptr;
  T* tail = nullptr;
};

// Deletes every node of a list that owns them, from the head, each through
// its (virtual, when T is a base) destructor. Each node is unlinked before it
// is deleted, so a destructor never sees a half-dismantled neighbour.
template <typename T>
void delete_nodes(RawPtrList<T>& list) {
  while (T* node = list.pop_front()) delete node;
}

}  // namespace common
}  // namespace zentak

#endif  // ZENTAK_RAW_PTR_LIST_H_
