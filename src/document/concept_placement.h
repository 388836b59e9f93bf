// Where a concept goes in a sentence's member list, and how it is closed.
//
// A concept stands twice in the list (docs/document-model.md): its node,
// and an entry in an end marker. Every concept node stands in the slot of
// the first token that ends after the concept begins (past the last token
// when none does), the members between that token and the token before it.
// A slot holds, in order, the end marker of the concepts that end with the
// token before it, then the nodes of the concepts that begin there, by
// begin offset and then from the widest to the narrowest. A concept that
// covers a token closes in the end marker just after the last token it
// covers; one that covers none (it lies between tokens, before the first or
// past the last, with or without width) closes in its own slot, just
// before the first node after it that it does not enclose. A concept covers
// the tokens it overlaps; one without width covers the token it lies
// inside. So the layout depends on the concepts alone, not on the order in
// which they came; only concepts of one span keep the order of their
// coming, the latest first. These walks keep that layout; each looks only
// at the neighbourhood of one position, never at the whole sentence.

#ifndef ZENTAK_DOCUMENT_CONCEPT_PLACEMENT_H_
#define ZENTAK_DOCUMENT_CONCEPT_PLACEMENT_H_

#include <cstdint>
#include <string>
#include <utility>

#include "document/annotation.h"

namespace qor {

using AnnotationList = zentak::common::RawPtrList<Annotation>;

// The first annotation at or after `it` that is not an end marker; the end
// position when there is none. A match that starts right after a concept's
// end marker starts at what follows the marker.
RawPtrIterator align_begin(RawPtrIterator it);

// The nodes and end markers of one slot, [first, last): first follows the
// token before the slot and the end marker just after that token (the
// list's second node in the first slot: the sentence concept is in no
// slot); last is the slot's token, or the end of stream, or null at the
// list's end. An empty slot has first == last.
struct Slot {
  Annotation* first;
  Annotation* last;
};

// The slot of `at`, a token (the slot in front of it) or a concept node.
Slot find_slot(Annotation* at, AnnotationList const& list);

// The nearest concept at or before `it`, walking back to the list's head,
// with the URI `uri` that starts before `begin` and ends after it: a concept
// of the same name enclosing or crossing the start of a new span. Null when
// there is none.
Concept* has_bigger_concepts(RawPtrIterator it, std::uint32_t begin, std::string const& uri);

// Where the node of a concept [begin, end) goes in its slot: before the
// first node that begins after it or begins with it and ends no later, or
// before the slot's last.
Annotation* sorted_position(Slot const& slot, std::uint32_t begin, std::uint32_t end);

// What insertion does with a span [begin, end) of `uri` in its slot.
enum InsertionStatus : int {
  // Link a new concept before the annotation (append when it is null).
  kInsertBefore = 0,
  // A concept of the URI with the same span exists: update it.
  kUpdate = 1,
  // A longer concept of the URI starts at the same place: drop the match.
  kIgnore = 2,
};

// The place of the span in its slot: a concept of the URI with the same
// begin gives kUpdate with it when it has the same end, kIgnore when it
// ends later; otherwise kInsertBefore sorted_position (so a shorter concept
// of the URI, and a concept of another URI with the same span, end up
// inside the new one).
std::pair<InsertionStatus, Annotation*> find_insertion_point(Slot const& slot,
                                                             std::uint32_t begin,
                                                             std::uint32_t end,
                                                             std::string const& uri);

// The last token before `after` (walking back over every other member)
// when `concept` overlaps it, else null. Given the annotation just after a
// match, the last token that the match's concept covers.
Annotation* last_covered_token(Annotation const* after, Concept const* concept);

// Links `concept`, in no list yet, before `position` (a node of its slot or
// the slot's last) and closes it: after `last_token` when it covers tokens
// (the last it covers), else in the slot, before the first node after it
// that it does not enclose, taking over the closing of the concepts of the
// slot that enclose it. The concepts of the slot open across `position`
// that do not enclose it close just before it. The concept's end_annotation becomes the marker
// joined or made. A marker after a token keeps its entries in decreasing
// order of begin offset, the latest added first among equal ones; one in a
// slot lists the innermost first.
void link_concept(AnnotationList& list, Annotation* position, Concept* concept,
                  Annotation* last_token);

// Appends `parent` to the concept's parents (creating the list) unless it
// is null, the concept itself, or already there.
void add_parent(Concept* concept, Concept* parent);

// Moves the node of `concept` in front of the concepts just before it that
// start where it starts and end no later than it ends, so that it encloses
// them. Does nothing when there are none.
void move_to_new_location(AnnotationList& list, Concept* concept);

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_CONCEPT_PLACEMENT_H_
