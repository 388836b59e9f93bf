// Plain strings for a stretch of the annotation list: the text a concept
// covers, its canonical form, the canonical form of a person's name and the
// part-of-speech sequence that a rule's "pos" condition is matched against.
//
// A range runs from `first` up to, not including, `last`, following the
// list's next links; a concept's range runs from the concept to its end
// marker. Only tokens contribute; a sentence inside a range is rendered
// whole. None of these fails on any annotation content, and a range without
// tokens renders as "".

#ifndef ZENTAK_DOCUMENT_ANNOTATION_STRING_H_
#define ZENTAK_DOCUMENT_ANNOTATION_STRING_H_

#include <cstdint>
#include <map>
#include <string>

#include "document/annotation.h"

namespace qor {

// The literals of the tokens, joined by single spaces, then trimmed of
// spaces and control bytes up to 0x0D at both ends.
std::string get_annotation_string(RawPtrIterator const& first, RawPtrIterator const& last);

// The canonical renderings of the tokens, trimmed like the above. A proper
// name in the genitive, or one marked as a given or family name, gives the
// stem of its first reading; a lone "-" gives nothing; every other token
// its literal. Tokens are joined by one space where the document has
// anything between them (white space or skipped tokens), by nothing where
// they touch: "New", "-", "York" over New-York give "New York".
std::string get_annotation_real_string(RawPtrIterator const& first, RawPtrIterator const& last);

// The concept's "canonical" attribute when it is not empty, else
// get_annotation_string of its range.
std::string get_canonical(Concept const* c);

// The concept's "canonical" attribute when it is not empty, else
// get_annotation_real_string of its range in camel case ("john smith's" ->
// "John Smith").
std::string get_person_canonical(Concept const* c);

// For each token of the concept's range that has readings, the part of
// speech of its first reading up to its first "-", concatenated in list
// order: Det, Adj-Std, Nn-Pl give "DetAdjNn". Not trimmed.
std::string get_pos_sequence(Concept const* c);

// The input clean-up of the foundation (string::cleanup_input): typographic
// quotes and primes to ASCII, L with stroke to l, everything else kept.
// Raises the UTF-8 library's errors for malformed text.
std::string cleanup_input(std::string const& text);

// The code-point map of cleanup_input.
extern std::map<uint32_t, uint32_t> const& qor_input_converter;

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_ANNOTATION_STRING_H_
