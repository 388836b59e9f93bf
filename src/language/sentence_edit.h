// Cutting and joining sentences of an analysed document while keeping their
// layout: every sentence opens with its "Sentence" concept, ends with an
// end marker that closes it and an end of stream, and spans its members.

#ifndef ZENTAK_LANGUAGE_SENTENCE_EDIT_H_
#define ZENTAK_LANGUAGE_SENTENCE_EDIT_H_

#include <cstddef>

#include "document/annotation.h"

namespace qor {

class Blackboard;

// Cuts `sentence` before its member `first` (not its first member): a new
// sentence, linked into `collection` right after it, takes `first` and every
// member after it, a new "Sentence" concept and the old end marker, whose
// list is emptied and given the new concept; `sentence` ends at the end of
// the token before `first` with a new end marker and end of stream. The new
// sentence's first word gets "init-token" (set_init_token_attribute).
// `unused` is not read. Returns the new sentence.
Sentence* split_sentence(AnnotationCollection& collection, Sentence* sentence, Annotation* unused,
                         Annotation* first);

// split_sentence without the "init-token": the members move in constant
// time, whatever their number.
Sentence* cut_sentence(AnnotationCollection& collection, Sentence* sentence, Annotation* first);

// Joins the sentence after `sentence` into it: its end of stream (and its
// end marker when that closes nothing else) goes, the next sentence's
// members but its "Sentence" concept follow, the end marker that now ends
// the sentence closes its concept, and the next sentence leaves the
// collection and blackboard.sentences (searched after `index`, the entry
// of `sentence`). Returns `sentence`. Nothing happens when no sentence
// follows.
Sentence* append_sentences(Blackboard& blackboard, AnnotationCollection& collection,
                           std::size_t index, Sentence* sentence);

// The first sentence after `sentence` in its collection, or null.
Sentence* next_sentence(Sentence* sentence);

// append_sentences without blackboard.sentences: joins `next`, the
// sentence after `sentence`, into it and deletes `next`. Returns
// `sentence`.
Sentence* join_sentences(AnnotationCollection& collection, Sentence* sentence, Sentence* next);

// Gives the first token that is not punctuation "init-token" and removes
// its "nf".
void set_init_token_attribute(zentak::common::RawPtrList<Annotation>& members);

// The first token at or after `from` (a member, or null) that is not
// punctuation; null when there is none.
Token* first_word(Annotation* from);

// Gives `token` "init-token" and removes its "nf".
void mark_init_token(Token* token);

// For an end marker, removes the "Sentence" concepts from its list and
// answers whether the list is now empty; false for any other annotation.
bool remove_safe_end_annotation_sentence(Annotation* annotation);

// Makes the sentence's last end marker close its "Sentence" concept (its
// first member) alone among "Sentence" concepts, and ends the concept
// there.
void fix_sentence_end_annotation(Sentence* sentence);

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_SENTENCE_EDIT_H_
