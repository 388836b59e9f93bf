// "inherit" attributes: a concept takes attributes of concepts nested inside
// it. inherit=true takes every attribute of the nested concepts of its own
// URI; inherit=Name[2].first takes the attribute "first" of the second Name
// concept inside (inherit=Name[1] takes all of the first one's). Internal
// keys (beginning with "_") are never inherited.

#ifndef ZENTAK_DOCUMENT_INHERITANCE_H_
#define ZENTAK_DOCUMENT_INHERITANCE_H_

#include <string>

#include "document/annotation.h"
#include "foundation/regex.h"

namespace qor {

// URI "[" digit 1-9 "]", optionally "." key: groups URI, number and key.
extern Regex const inherit_regex_pattern;

// Replaces the concept's own "inherit" attributes by what they bring, added
// in their order to the shared list when the concept has one, else to its
// own. Leaves "zek::anaphora" concepts alone.
void apply_inheritance(Concept* concept);

// What inherit=true brings: the attributes, own then shared, of the
// concepts of the same URI inside the concept's range that are not
// deleted, walking from its end; a key already collected is not taken
// again, so of nested concepts the one that starts latest wins.
Attributes collect_inheritance_attribute(Concept* concept);

// What a reference such as Name[2].first brings (see above); the n-th
// concept of the URI, other than the concept itself and not deleted, is
// counted from the start of the concept's group of equal-span concepts. An
// empty list when there are fewer, or when `value` is no reference (logged
// at debug level).
Attributes collect_inheritance_attribute(Concept* concept, std::string const& value);

// The first of the concepts just before `concept` (itself included) that
// have exactly its span. Null for null.
Concept* align_begin_concept(Concept* concept);

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_INHERITANCE_H_
