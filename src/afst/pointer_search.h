// The depth-first search over a network of encoded labels that the rule
// matchers run over an annotation list: an input state, a stack of search
// items (StateItem, as the lexicon walks use it) and the loop that drives
// the owner's test of each arc.
//
// The owner (CRTP) provides
//   void check(int32_t state, ArcList::Arc const& arc, InputState<Position>&)
// which tests one arc of the top item (already advanced past it) and pushes
// the items that it leads to. Items reuse StateItem's state, next_arc,
// end_arc, position (the input position saved when the item was pushed) and
// output (the label to record, a 32-bit pattern); the other fields stay 0.
//
// Nothing here allocates once the stack has grown to its deepest.

#ifndef ZENTAK_AFST_POINTER_SEARCH_H_
#define ZENTAK_AFST_POINTER_SEARCH_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "afst/arc_list.h"
#include "afst/arc_matcher.h"

namespace qor {
namespace afst {

// An input position with the range it lies in; `end` is never read.
template <class Position>
struct InputState {
  Position begin;
  Position end;
  Position current;
};

template <class Position>
class StateStack {
 public:
  using Item = StateItem<Position>;

  explicit StateStack(ArcList const& arcs) : arcs_(&arcs) { items_.reserve(kReservedStackEntries); }

  // Appends `state` with its first arc next, the saved position and output.
  void push(int32_t state, Position saved, uint32_t output) {
    Item item{};
    item.state = static_cast<StateRef>(state);
    item.next_arc = arcs_->first(state);
    item.end_arc = arcs_->last(state);
    item.position = saved;
    item.output = static_cast<int32_t>(output);
    items_.push_back(item);
  }

  // Removes the top item and sets `input.current` to its saved position;
  // an item saved at the input's end gives no position, so the item below
  // it goes too, down to one that does (or the bottom).
  void pop(InputState<Position>& input) {
    while (!items_.empty()) {
      Position const saved = items_.back().position;
      items_.pop_back();
      if (saved != input.end) {
        input.current = saved;
        return;
      }
    }
  }

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  void clear() { items_.clear(); }
  Item& top() { return items_.back(); }
  Item const& operator[](std::size_t i) const { return items_[i]; }

 private:
  ArcList const* arcs_;
  std::vector<Item> items_;
};

template <class Owner, class Position>
class IntrusiveMatcherPointers {
 public:
  // A search run ends after this many iterations, quietly.
  static constexpr int kMaxIterations = 10000;

  explicit IntrusiveMatcherPointers(ArcList const& arcs) : arcs_(arcs), stack_(arcs) {}

  // Runs the search from the top item until the stack is below it again,
  // for at most kMaxIterations iterations; at that cap the whole stack is
  // emptied (the search from the outermost start is abandoned).
  void sub_matcher(InputState<Position>& input) {
    std::size_t const depth = stack_.size() - 1;
    for (int i = 0; i < kMaxIterations; ++i) {
      if (stack_.size() <= depth) return;
      auto& top = stack_.top();
      if (top.next_arc == top.end_arc) {
        stack_.pop(input);
        continue;
      }
      uint32_t const index = top.next_arc++;
      static_cast<Owner*>(this)->check(static_cast<int32_t>(top.state), arcs_.arc(index), input);
    }
    if (stack_.size() > depth) stack_.clear();
  }

 protected:
  ArcList const& arcs_;
  StateStack<Position> stack_;
};

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_POINTER_SEARCH_H_
