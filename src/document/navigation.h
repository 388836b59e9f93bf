// Small walks over a sentence's member list and over concept parents. None
// allocates.

#ifndef ZENTAK_DOCUMENT_NAVIGATION_H_
#define ZENTAK_DOCUMENT_NAVIGATION_H_

#include "document/annotation.h"

namespace qor {

// Whether `p` is among the parents of `c`; false for a null `p` and for a
// concept without a parent list.
bool has_parent(Concept const* c, Concept const* p);

// Removes the first occurrence of `p` from c's parents, keeping the order of
// the rest. The list stays present, even empty.
void remove_parent(Concept* c, Concept* p);

// The concept of the outermost capture of the match that produced
// `concept`: the walk up the first parents, at most five steps. The concept
// itself when it has no parent; null for null.
Concept* get_top_level_capture_group(Concept* concept);

// The n-th token (counting from 1) before / after the node at `it`, skipping
// concepts and markers; null when fewer tokens lie that way, when n < 1 and
// when `it` is the end position.
Token* find_previous_token(RawPtrIterator it, int n);
Token* find_next_token(RawPtrIterator it, int n);

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_NAVIGATION_H_
