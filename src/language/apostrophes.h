// Apostrophe handling: the tokenizer gives an apostrophe a token of its own
// (flag 0x40) and marks its sentence (flag 0x1); the language's apostrophe
// expression then decides, for the text that the apostrophe and the tokens
// glued to it on both sides spell, whether it is one token or two and where
// it is cut: the first capture group that does not begin at the end of the
// text ends the first piece.
//
//   ([a-z]')[a-z]+   "l'homme"  ->  "l'" "homme"
//   ([a-z]+)n't      "don't"    ->  "do" "n't"
//   ([a-z]+'s)       "it's"     ->  "it's" (a group up to the end: one token)
//
// Tokens parted by a space are never joined; a text the expression does not
// match keeps its tokens, and the apostrophe token loses its property
// "apostrophe". Every token made here has flag 0x40; the pieces always
// cover exactly the document range of the tokens they replace.

#ifndef ZENTAK_LANGUAGE_APOSTROPHES_H_
#define ZENTAK_LANGUAGE_APOSTROPHES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "zentak/raw_ptr_list.h"

namespace qor {

class Annotation;
class Blackboard;
class Sentence;
class Token;

// The sentence pass: every apostrophe token of a sentence with flag 0x1,
// when the language has an apostrophe expression. Malformed UTF-8 in the
// tokens or the text raises the UTF-8 library's errors.
void fix_apostrophes(Blackboard& blackboard, Sentence& sentence);

// Byte offsets of `joined` (the literals of `previous`, `apostrophe` and
// `next`, which may have been normalised: U+2019 read as "'", decomposed
// letters composed, a word hyphenated across a line break joined) to byte
// offsets into their document range, relative to its begin: one entry per
// byte of the range, set at the end of every character of `joined` (a
// letter with the combining marks after it), 0 elsewhere. Throws qor::Exception when the range lies outside the
// document text.
std::vector<std::int32_t> get_utf8_mapping_tbl(Blackboard const& blackboard,
                                               std::string const& joined, Token const* previous,
                                               Token const* apostrophe, Token const* next);

// `apostrophe` becomes the one token `joined` over the whole range, with the
// properties of `previous`; `previous` and `next` (either may be null) are
// removed from `members` and destroyed.
void make_single_token(zentak::common::RawPtrList<Annotation>& members, std::string const& joined,
                       Token* previous, Token* apostrophe, Token* next);

// Cuts `joined` at byte `position` into two tokens that meet at document
// offset begin + `offset`: `previous` and `apostrophe` when there is a
// previous token, else `apostrophe` and `next` (nothing happens without
// either). A third token left over is removed and destroyed. The pieces get
// their shape properties anew.
void make_split_token(zentak::common::RawPtrList<Annotation>& members, std::string const& joined,
                      std::size_t position, std::uint32_t offset, Token* previous,
                      Token* apostrophe, Token* next);

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_APOSTROPHES_H_
