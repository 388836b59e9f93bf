// Abbreviations during the dictionary lookup: the reading of an
// abbreviation token (flag 0x20, from a protected span of the sentence
// splitter), and the decision whether its period ends the sentence when a
// capitalised word follows.

#ifndef ZENTAK_LANGUAGE_ABBREVIATION_LOOKUP_H_
#define ZENTAK_LANGUAGE_ABBREVIATION_LOOKUP_H_

#include <map>
#include <string>

#include "zentak/raw_ptr_list.h"
#include "language/lookup_chain.h"

namespace qor {

class Annotation;
class Blackboard;
class Token;

// Marks the token "abbrev" and gives it its reading: the chain "abbrev"'s
// readings when it knows the literal (true); otherwise, for a literal that
// ends with "." and begins with an upper-case letter, a lower-case letter
// or a digit, the single reading ("Prop-Std", "Nn-Std" or "Num-Std", the
// literal, 0.1) and "nf" (true); false for any other literal.
bool set_abbrev_properties(Token* token, std::map<std::string, core::LookupChain> const& chains);

// For the abbreviation `token` followed by the token `next`: whether the
// period of `token` ends the sentence before a capitalised `next` that
// reads, lower-cased, as a function word or verb (is_sentence_begin_candidate)
// and is no name ("fam" or "giv").
// - An abbreviation the lexicon knows keeps its readings, gets flags 0x2800
//   and the answer is true: the token lookup is finished.
// - Otherwise the period is split off into a new token "." (reading
//   ("Punct-Std", ".", 1.0), flags 0x2800) inserted before `next`, the
//   token loses its period, its properties, readings and flags 0x20 and 0x4,
//   and the answer is false: the token is looked up as a word.
// In every other case the token gets its abbreviation reading and the answer
// is false.
bool check_sentence_begin_candidate(Blackboard& blackboard,
                                    zentak::common::RawPtrList<Annotation>& members, Token* token,
                                    Token* next);

// No reading of root class Nn, and one of root Adv, Aux, Conj, Det, Part,
// Prep, Pron or V.
bool is_sentence_begin_candidate(Token const* token);

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_ABBREVIATION_LOOKUP_H_
