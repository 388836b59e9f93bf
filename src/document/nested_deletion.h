// Marking the concepts nested inside a concept: when a rule produces a
// concept around concepts of its own URI, the longest match wins and the
// nested ones are marked deleted, unless a nested one was matched with
// "match" = "shortest" (state bit shorted_match): then the new, outer
// concept is the one to go. The filter rule functions mark with the bit
// `filtered` the same way.
//
// Marking is all or nothing: when a call returns false it leaves every
// state bit as it found it.

#ifndef ZENTAK_DOCUMENT_NESTED_DELETION_H_
#define ZENTAK_DOCUMENT_NESTED_DELETION_H_

#include <string>

#include "document/annotation.h"

namespace qor {

// Sets bit `bit` on every concept strictly inside `concept` (between it and
// its end marker) that has it as a parent or has its URI, and on the
// concepts nested in those the same way, in list order, skipping those that
// carry the bit already. False, marking nothing, when one of them has
// shorted_match and starts after the concept that reached it. A bit of 6 or
// more throws std::out_of_range once a concept is tested.
bool mark_childeren_as_deleted(Concept* concept, unsigned long bit);

// The concept form applied to the concept at `first` (its result aside),
// then the bit set on every concept of `uri` after it and before `last`
// that is not deleted, with the concept form applied to each. False,
// marking nothing, when `first` is no concept, when nothing stands between
// it and `last`, when one of those concepts of `uri` still not deleted has
// shorted_match, or when the concept form fails on one of them. Insertion
// calls it over a new concept's range with the concept's URI and bit 0.
bool mark_childeren_as_deleted(RawPtrIterator first, RawPtrIterator last, std::string const& uri,
                               unsigned long bit);

// The range form over `concept` and its end marker with the concept's URI,
// as insertion applies it to a new concept. The list is the sentence's
// member list that holds the concept.
bool mark_childeren_as_deleted(zentak::common::RawPtrList<Annotation>& list, Concept* concept,
                               unsigned long bit);

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_NESTED_DELETION_H_
