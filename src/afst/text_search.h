// The depth-first search over a network whose arcs read UTF-8 texts, the
// token encoder's: each item explores one state at a position of one text,
// and an arc may lead on in the same text, in another text (a stem, a part of
// speech), or several times in turn (once per reading of a token).
//
// The owner (CRTP) provides
//   void enter(Item& item)
//     fills a new item's arc ranges (and whatever else of its Extra it reads
//     while testing arcs), just after it is pushed;
//   void check(Item const& top, uint32_t arc)
//     tests one arc of the top item (already counted as tried) and pushes,
//     through push() or defer(), the items it leads to. A push may move the
//     stack: `top` is not to be read after one.
// Arcs are numbers that only the owner interprets; an item tries its arcs
// [next_arc, end_arc), then [later_arc, later_end).
//
// A state is never pushed while it is already on the stack at the same
// position of the same text: such a path would come back there for ever,
// through arcs that read nothing, and adds nothing that the walk from the
// item already there does not find. The test is made only for networks with
// a cycle, since in others the stack is a path and holds no state twice.
// With that rule every walk ends, but a network whose paths branch without
// reading (chains of states each left by two arcs that read nothing) has
// exponentially many of them: a walk stops after kWholeWordMaxSteps steps
// (turns of its loop: a continuation taken, an arc tried, an item left),
// keeping what it found, and says so in a debug message of the runtime.
//
// Nothing here allocates once the stacks have grown to their deepest.

#ifndef ZENTAK_AFST_TEXT_SEARCH_H_
#define ZENTAK_AFST_TEXT_SEARCH_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "afst/arc_matcher.h"
#include "afst/pointer_search.h"

namespace qor {
namespace afst {

using TextInput = InputState<char const*>;

template <class Extra>
struct TextStateItem {
  int32_t state;
  uint32_t next_arc;
  uint32_t end_arc;
  uint32_t later_arc;
  uint32_t later_end;
  // Continuations queued by this item's arcs, [waiting, waiting_end) still
  // to explore; the queue is cut back to waiting_base when the item goes.
  uint32_t waiting;
  uint32_t waiting_end;
  uint32_t waiting_base;
  // The text read here and the position in it.
  TextInput input;
  Extra extra;
};

template <class Owner, class Extra>
class IntrusiveMatcher {
 public:
  using Item = TextStateItem<Extra>;

  // `cyclic`: whether the network has a cycle (see the top of this file).
  explicit IntrusiveMatcher(bool cyclic) : cyclic_(cyclic) {
    items_.reserve(kReservedStackEntries);
    waiting_.reserve(kReservedStackEntries);
  }

  // Explores everything reachable from `state` at `input`, within the cap.
  void run(int32_t state, TextInput const& input, Extra const& extra) {
    items_.clear();
    waiting_.clear();
    push(state, input, extra);
    sub_matcher(detail::StepCounter(
        kWholeWordMaxSteps,
        std::string_view(input.begin, static_cast<size_t>(input.end - input.begin)),
        "token walk"));
  }

 protected:
  // Pushes `state` at `input` on top of the stack, unless that repeats an
  // item already there (see the top of this file). The arguments are taken
  // by value: they may lie in the stack that the push moves.
  void push(int32_t state, TextInput input, Extra extra) {
    if (cyclic_) {
      for (Item const& item : items_) {
        if (item.state == state && item.input.current == input.current &&
            item.input.begin == input.begin) {
          return;
        }
      }
    }
    Item& item = items_.emplace_back();
    item.state = state;
    item.waiting = item.waiting_end = item.waiting_base = static_cast<uint32_t>(waiting_.size());
    item.input = input;
    item.extra = extra;
    static_cast<Owner*>(this)->enter(item);
  }

  // Queues a continuation of the top item: it is pushed once the walk from
  // the continuations queued before it is over, before the item's next arc.
  void defer(int32_t state, TextInput input, Extra extra) {
    Item& top = items_.back();
    if (top.waiting == top.waiting_end) {
      waiting_.resize(top.waiting_base);
      top.waiting = top.waiting_end = top.waiting_base;
    }
    waiting_.push_back(Waiting{state, input, extra});
    ++top.waiting_end;
  }

 private:
  struct Waiting {
    int32_t state;
    TextInput input;
    Extra extra;
  };

  // The loop: the top item's next continuation, else its next arc; an item
  // with neither left is popped, which brings its input back with the item
  // below.
  void sub_matcher(detail::StepCounter steps) {
    while (!items_.empty()) {
      if (!steps.step()) return;
      Item& top = items_.back();
      if (top.waiting != top.waiting_end) {
        Waiting const next = waiting_[top.waiting++];
        push(next.state, next.input, next.extra);
        continue;
      }
      if (top.next_arc == top.end_arc) {
        if (top.later_arc != top.later_end) {
          top.next_arc = top.later_arc;
          top.end_arc = top.later_end;
          top.later_arc = top.later_end;
          continue;
        }
        waiting_.resize(top.waiting_base);
        items_.pop_back();
        continue;
      }
      uint32_t const arc = top.next_arc++;
      static_cast<Owner*>(this)->check(top, arc);
    }
  }

  bool const cyclic_;
  std::vector<Item> items_;
  std::vector<Waiting> waiting_;
};

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_TEXT_SEARCH_H_
