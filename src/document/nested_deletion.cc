#include "document/nested_deletion.h"

#include <cstdint>
#include <vector>

#include "document/navigation.h"

namespace qor {
namespace {

// The bits one call has set, so that a failing call can take them back.
class Marks {
 public:
  explicit Marks(unsigned long bit) : bit_(bit) {}

  bool has(Concept const* c) const { return c->state.test(bit_); }
  void set(Concept* c) {
    if (has(c)) return;
    c->state.set(bit_);
    marked_.push_back(c);
  }
  void undo() {
    for (Concept* c : marked_) c->state.reset(bit_);
    marked_.clear();
  }

 private:
  unsigned long const bit_;
  std::vector<Concept*> marked_;
};

Concept* as_concept(Annotation* a) {
  return a != nullptr && a->type == Annotation::kConcept ? static_cast<Concept*>(a) : nullptr;
}

// The concept form, leaving its marks in place when it fails.
bool mark_nested(Concept* c, Marks& marks) {
  Annotation* const end = c->end_annotation;
  if (end == nullptr) return true;
  for (Annotation* a = c->next; a != nullptr && a != end; a = a->next) {
    Concept* x = as_concept(a);
    if (x == nullptr || marks.has(x)) continue;
    if (!has_parent(x, c) && x->uri != c->uri) continue;
    // Offsets compare as signed 32-bit values, as in end markers.
    if (static_cast<std::int32_t>(c->begin_offset) < static_cast<std::int32_t>(x->begin_offset) &&
        x->state.test(Concept::shorted_match)) {
      return false;
    }
    marks.set(x);
    if (!mark_nested(x, marks)) return false;
  }
  return true;
}

}  // namespace

bool mark_childeren_as_deleted(Concept* concept, unsigned long bit) {
  Marks marks(bit);
  if (mark_nested(concept, marks)) return true;
  marks.undo();
  return false;
}

bool mark_childeren_as_deleted(RawPtrIterator first, RawPtrIterator last, std::string const& uri,
                               unsigned long bit) {
  Concept* const c = as_concept(first.get());
  // Nothing between the concept and `last` fails the call, and a failing
  // call keeps no mark.
  if (c == nullptr || c->next == last.get()) return false;
  Marks marks(bit);
  if (!mark_nested(c, marks)) marks.undo();
  for (Annotation* a = c->next; a != nullptr && a != last.get(); a = a->next) {
    Concept* x = as_concept(a);
    if (x == nullptr || x->uri != uri || x->state.test(Concept::deleted)) continue;
    if (x->state.test(Concept::shorted_match)) {
      marks.undo();
      return false;
    }
    marks.set(x);
    if (!mark_nested(x, marks)) {
      marks.undo();
      return false;
    }
  }
  return true;
}

bool mark_childeren_as_deleted(zentak::common::RawPtrList<Annotation>&, Concept* concept,
                               unsigned long bit) {
  return mark_childeren_as_deleted(RawPtrIterator(concept), RawPtrIterator(concept->end_annotation),
                                   concept->uri, bit);
}

}  // namespace qor
