#include "document/concept_placement.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "document/navigation.h"

namespace qor {
namespace {

bool is_concept(Annotation const* a) { return a != nullptr && a->type == Annotation::kConcept; }

bool is_marker(Annotation const* a) {
  return a != nullptr && a->type == Annotation::kEndAnnotation;
}

Concept* as_concept(Annotation* a) { return is_concept(a) ? static_cast<Concept*>(a) : nullptr; }

bool encloses(Annotation const* outer, Annotation const* inner) {
  return outer->begin_offset <= inner->begin_offset && outer->end_offset >= inner->end_offset;
}

// Whether a node of a concept [begin, end) goes before `a`, a node of its
// slot: `a` begins later, or begins with it and ends no later.
bool goes_before(std::uint32_t begin, std::uint32_t end, Annotation const* a) {
  return a->begin_offset > begin || (a->begin_offset == begin && a->end_offset <= end);
}

void join(EndAnnotation* marker, Concept* concept) {
  marker->add(concept);
  concept->end_annotation = marker;
}

// A marker in a slot stands where the widest of the concepts it closes ends.
void reach(EndAnnotation* marker, std::uint32_t offset) {
  if (offset <= marker->begin_offset) return;
  marker->begin_offset = offset;
  marker->end_offset = offset;
}

// Joins `concept`, which covers no token, to a marker in its slot, after
// the concepts there that it encloses (they close first) and before those
// that enclose it.
void join_in_slot(EndAnnotation* marker, Concept* concept) {
  std::vector<Annotation*>& closed = marker->concepts;
  auto at = closed.begin();
  while (at != closed.end() && !(encloses(*at, concept) && !encloses(concept, *at))) ++at;
  closed.insert(at, concept);
  concept->end_annotation = marker;
  reach(marker, concept->end_offset);
}

// Takes `concept` out of the marker in a slot that closes it. The marker
// goes when it closes nothing more (true), else stands where the widest of
// the rest ends.
bool leave_marker(AnnotationList& list, Concept* concept) {
  auto* const marker = static_cast<EndAnnotation*>(concept->end_annotation);
  std::vector<Annotation*>& closed = marker->concepts;
  closed.erase(std::find(closed.begin(), closed.end(), concept));
  if (closed.empty()) {
    list.unlink(marker);
    delete marker;
    return true;
  }
  std::uint32_t widest = 0;
  for (Annotation const* rest : closed) widest = std::max(widest, rest->end_offset);
  marker->begin_offset = widest;
  marker->end_offset = widest;
  return false;
}

// Makes room for a node of [begin, end) before `position` in its slot: the
// concepts of the slot that are open there (their node before it, their
// marker at or after it) and do not enclose the span close just before it,
// as each closes before the first node that it does not enclose. Returns
// where the node goes: `position`, or what follows it when it was a marker
// left closing nothing.
Annotation* close_open_before(AnnotationList& list, Annotation* position, std::uint32_t begin,
                              std::uint32_t end) {
  Annotation* const before = position != nullptr ? position->prev : list.tail;
  std::vector<Annotation*> later_markers;
  for (Annotation* a = position; is_concept(a) || is_marker(a); a = a->next) {
    if (is_marker(a)) later_markers.push_back(a);
  }
  if (later_markers.empty()) return position;
  // From the innermost out.
  std::vector<Concept*> open;
  for (Annotation* a = before; is_concept(a) || is_marker(a); a = a->prev) {
    Concept* const c = as_concept(a);
    if (c == nullptr || (c->begin_offset <= begin && c->end_offset >= end)) continue;
    if (std::find(later_markers.begin(), later_markers.end(), c->end_annotation) !=
        later_markers.end()) {
      open.push_back(c);
    }
  }
  if (open.empty()) return position;
  // What closes just before `position` is enclosed by what is open across
  // it: the open concepts join that marker, after its concepts.
  EndAnnotation* marker = is_marker(before) ? static_cast<EndAnnotation*>(before) : nullptr;
  if (marker == nullptr) {
    marker = new EndAnnotation(open.front()->end_offset);
    list.insert(position, marker);
  }
  for (Concept* c : open) {
    Annotation* const left = c->end_annotation;
    Annotation* const after_left = left->next;
    if (leave_marker(list, c) && left == position) position = after_left;
    marker->concepts.push_back(c);
    c->end_annotation = marker;
    reach(marker, c->end_offset);
  }
  return position;
}

// Closes `concept`, a concept that covers no token, linked before
// `position` in its slot. The end marker just before it may close concepts
// that enclose it: they then close after it, with it.
void close_in_slot(AnnotationList& list, Annotation* position, Concept* concept) {
  Annotation* const before = position != nullptr ? position->prev : list.tail;
  // The marker just after a token closes concepts that cover tokens.
  EndAnnotation* const closing =
      is_marker(before) && before->prev != nullptr && before->prev->type != Annotation::kToken
          ? static_cast<EndAnnotation*>(before)
          : nullptr;
  std::size_t enclosing = 0;
  if (closing != nullptr) {
    for (Annotation const* closed : closing->concepts) enclosing += encloses(closed, concept);
  }
  if (enclosing > 0 && enclosing == closing->concepts.size()) {
    list.insert(closing, concept);
    join_in_slot(closing, concept);
    return;
  }
  list.insert(position, concept);
  if (enclosing > 0) {
    auto* const marker = new EndAnnotation(concept->end_offset);
    list.insert(position, marker);
    marker->concepts.push_back(concept);
    concept->end_annotation = marker;
    std::vector<Annotation*>& closed = closing->concepts;
    for (auto it = closed.begin(); it != closed.end();) {
      if (!encloses(*it, concept)) {
        ++it;
        continue;
      }
      marker->concepts.push_back(*it);
      static_cast<Concept*>(*it)->end_annotation = marker;
      reach(marker, (*it)->end_offset);
      it = closed.erase(it);
    }
    return;
  }
  Annotation* stop = concept->next;
  while (is_marker(stop) || (is_concept(stop) && encloses(concept, stop))) stop = stop->next;
  Annotation* const last = stop != nullptr ? stop->prev : list.tail;
  if (last != concept && is_marker(last)) {
    join_in_slot(static_cast<EndAnnotation*>(last), concept);
    return;
  }
  auto* const marker = new EndAnnotation(concept->end_offset);
  list.insert(stop, marker);
  join(marker, concept);
}

// Closes `concept` in the end marker just after `token`, made there when
// none stands there. The marker stands at the token's end, or at the
// concept's end when the concept ends past the sentence's last token.
void close_after(AnnotationList& list, Annotation* token, Concept* concept) {
  std::uint32_t offset = token->end_offset;
  if (concept->end_offset > offset) {
    Annotation const* next = token->next;
    while (next != nullptr && next->type != Annotation::kToken) next = next->next;
    if (next == nullptr) offset = concept->end_offset;
  }
  Annotation* const after = token->next;
  if (is_marker(after)) {
    auto* const marker = static_cast<EndAnnotation*>(after);
    join(marker, concept);
    reach(marker, offset);
    return;
  }
  auto* const marker = new EndAnnotation(offset);
  list.insert(after, marker);
  join(marker, concept);
}

}  // namespace

RawPtrIterator align_begin(RawPtrIterator it) {
  while (it.get() != nullptr && it->type == Annotation::kEndAnnotation) ++it;
  return it;
}

Slot find_slot(Annotation* at, AnnotationList const& list) {
  Annotation* last = at;
  while (is_concept(last) || is_marker(last)) last = last->next;
  Annotation* before = last != nullptr ? last->prev : list.tail;
  while (before != list.head && (is_concept(before) || is_marker(before))) before = before->prev;
  Annotation* first = before != nullptr ? before->next : list.head;
  if (before != nullptr && before->type == Annotation::kToken && is_marker(first)) {
    first = first->next;
  }
  return {first, last};
}

Concept* has_bigger_concepts(RawPtrIterator it, std::uint32_t begin, std::string const& uri) {
  for (Annotation* a = it.get(); a != nullptr; a = a->prev) {
    Concept* c = as_concept(a);
    if (c != nullptr && c->begin_offset < begin && c->end_offset > begin && c->uri == uri) return c;
  }
  return nullptr;
}

std::pair<InsertionStatus, Annotation*> find_insertion_point(Slot const& slot,
                                                             std::uint32_t begin,
                                                             std::uint32_t end,
                                                             std::string const& uri) {
  for (Annotation* a = slot.first; a != slot.last; a = a->next) {
    if (a->begin_offset != begin || !is_concept(a) || static_cast<Concept*>(a)->uri != uri)
      continue;
    if (a->end_offset == end) return {kUpdate, a};
    if (a->end_offset > end) return {kIgnore, nullptr};
    break;
  }
  return {kInsertBefore, sorted_position(slot, begin, end)};
}

Annotation* sorted_position(Slot const& slot, std::uint32_t begin, std::uint32_t end) {
  for (Annotation* a = slot.first; a != slot.last; a = a->next) {
    if (is_concept(a) && goes_before(begin, end, a)) return a;
  }
  return slot.last;
}

Annotation* last_covered_token(Annotation const* after, Concept const* concept) {
  for (Annotation* a = after->prev; a != nullptr; a = a->prev) {
    if (a->type != Annotation::kToken) continue;
    bool const overlaps =
        a->begin_offset < concept->end_offset && a->end_offset > concept->begin_offset;
    return overlaps ? a : nullptr;
  }
  return nullptr;
}

void link_concept(AnnotationList& list, Annotation* position, Concept* concept,
                  Annotation* last_token) {
  position = close_open_before(list, position, concept->begin_offset, concept->end_offset);
  if (last_token == nullptr) {
    close_in_slot(list, position, concept);
    return;
  }
  list.insert(position, concept);
  close_after(list, last_token, concept);
}

void add_parent(Concept* concept, Concept* parent) {
  if (parent == nullptr || parent == concept || has_parent(concept, parent)) return;
  if (!concept->parents) concept->parents.emplace();
  concept->parents->push_back(parent);
}

void move_to_new_location(AnnotationList& list, Concept* concept) {
  Annotation* earliest = concept;
  for (Annotation* a = concept->prev; is_concept(a) && a->begin_offset == concept->begin_offset &&
                                      a->end_offset <= concept->end_offset;
       a = a->prev) {
    earliest = a;
  }
  if (earliest == concept) return;
  list.unlink(concept);
  list.insert(earliest, concept);
}

}  // namespace qor
