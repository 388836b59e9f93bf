#include "document/concept_placement.h"

#include "document/navigation.h"

namespace qor {
namespace {

bool is_concept(Annotation const* a) { return a != nullptr && a->type == Annotation::kConcept; }

Concept* as_concept(Annotation* a) { return is_concept(a) ? static_cast<Concept*>(a) : nullptr; }

}  // namespace

RawPtrIterator align_begin(RawPtrIterator it) {
  while (it.get() != nullptr && it->type == Annotation::kEndAnnotation) ++it;
  return it;
}

std::pair<Annotation*, Annotation*> find_range(Annotation* start, AnnotationList const& list) {
  Annotation* before = start->prev;
  while (is_concept(before)) before = before->prev;
  Annotation* first;
  if (before != nullptr) {
    first = before->next;
  } else {
    first = list.head->next != nullptr ? list.head->next : list.head;
  }
  Annotation* last = first;
  while (is_concept(last)) last = last->next;
  return {first, last};
}

Concept* has_bigger_concepts(RawPtrIterator it, std::uint32_t begin, std::string const& uri) {
  for (Annotation* a = it.get(); a != nullptr; a = a->prev) {
    Concept* c = as_concept(a);
    if (c != nullptr && c->begin_offset < begin && c->end_offset > begin && c->uri == uri) return c;
  }
  return nullptr;
}

std::pair<InsertionStatus, Annotation*> find_insertion_point(
    std::pair<Annotation*, Annotation*> const& run, std::uint32_t begin, std::uint32_t end,
    std::string const& uri) {
  Annotation* const first = run.first;
  Annotation* const last = run.second;
  if (first == nullptr || first == last) return {kInsertBefore, last};
  for (Annotation* a = first; a != last && a != nullptr; a = a->next) {
    if (a->begin_offset != begin || !is_concept(a) || static_cast<Concept*>(a)->uri != uri)
      continue;
    if (a->end_offset == end) return {kUpdate, a};
    if (a->end_offset > end) return {kIgnore, nullptr};
    Annotation* earliest = a;
    while (is_concept(earliest->prev) && earliest->prev->end_offset == a->end_offset) {
      earliest = earliest->prev;
    }
    return {kInsertBefore, earliest};
  }
  for (Annotation* a = first; a != last && a != nullptr; a = a->next) {
    if (a->begin_offset >= begin && a->end_offset <= end) return {kInsertBefore, a};
  }
  return {kInsertBefore, last};
}

void add_parent(Concept* concept, Concept* parent) {
  if (parent == nullptr || parent == concept || has_parent(concept, parent)) return;
  if (!concept->parents) concept->parents.emplace();
  concept->parents->push_back(parent);
}

void add_end_annotation(AnnotationList& list, Annotation* last, Concept* concept) {
  if (last == nullptr) return;
  bool const after_marker = last->prev != nullptr && last->prev->type == Annotation::kEndAnnotation;
  EndAnnotation* target;
  switch (last->type) {
    case Annotation::kEndAnnotation:
      target = static_cast<EndAnnotation*>(after_marker ? last->prev : last);
      break;
    case Annotation::kToken:
    case Annotation::kConcept:
    case Annotation::kEndOfStream:
      if (!after_marker) {
        target = new EndAnnotation(concept->end_offset);
        list.insert(last, target);
      } else {
        target = static_cast<EndAnnotation*>(last->prev);
      }
      break;
    default:
      return;
  }
  target->add(concept);
  concept->end_annotation = target;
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
