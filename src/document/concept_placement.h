// Where a concept goes in a sentence's member list, and how it is closed.
//
// A concept stands twice in the list (docs/document-model.md): its node,
// just before the first annotation it covers, and an entry in the end
// marker just after the last one. The concept nodes in front of one
// annotation form a run, ordered from the widest to the narrowest, so that
// openings and closings nest. These walks keep that layout; each looks only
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

// The run of concept nodes standing in front of the annotation where a
// concept starting at `start` begins, as [first, last): first is the node
// after the nearest annotation before `start` that is not a concept (the
// list's second node when only concepts precede `start` or `start` is the
// head: the sentence concept is never part of a run); last is the first
// annotation at or after first that is not a concept (null at the list's
// end). An empty run has first == last.
std::pair<Annotation*, Annotation*> find_range(Annotation* start, AnnotationList const& list);

// The nearest concept at or before `it`, walking back to the list's head,
// with the URI `uri` that starts before `begin` and ends after it: a concept
// of the same name enclosing or crossing the start of a new span. Null when
// there is none.
Concept* has_bigger_concepts(RawPtrIterator it, std::uint32_t begin, std::string const& uri);

// What insertion does with a span [begin, end) of `uri`, given the run of
// find_range.
enum InsertionStatus : int {
  // Link a new concept before the annotation (append when it is null).
  kInsertBefore = 0,
  // A concept of the URI with the same span exists: update it.
  kUpdate = 1,
  // A longer concept of the URI starts at the same place: drop the match.
  kIgnore = 2,
};

// The place of the span in the run:
//   - a concept of the URI with the same begin decides: the same end gives
//     kUpdate with it, a greater end kIgnore, a smaller end kInsertBefore
//     the earliest of it and the concepts just before it that end where it
//     ends (the shorter concept then nests inside the new one);
//   - otherwise kInsertBefore the first concept of the run that the span
//     covers (so a concept of another URI with the same span ends up inside),
//     or before `last` when it covers none.
std::pair<InsertionStatus, Annotation*> find_insertion_point(
    std::pair<Annotation*, Annotation*> const& run, std::uint32_t begin, std::uint32_t end,
    std::string const& uri);

// Appends `parent` to the concept's parents (creating the list) unless it
// is null, the concept itself, or already there.
void add_parent(Concept* concept, Concept* parent);

// Closes `concept`, whose last annotation stands just before `last`:
//   - at an end marker, the concept joins it (or the marker before it, when
//     two markers stand there);
//   - at a token, concept or end of stream, the concept joins the end
//     marker just before it, or a new marker made there;
//   - otherwise (null included) nothing happens.
// The concept's end_annotation becomes the marker joined. The markers keep
// their entries in decreasing order of begin offset.
void add_end_annotation(AnnotationList& list, Annotation* last, Concept* concept);

// Moves the node of `concept` in front of the concepts just before it that
// start where it starts and end no later than it ends, so that it encloses
// them. Does nothing when there are none.
void move_to_new_location(AnnotationList& list, Concept* concept);

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_CONCEPT_PLACEMENT_H_
