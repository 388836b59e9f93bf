// Finding the sentence of a document that holds a byte offset.

#ifndef ZENTAK_LANGUAGE_SENTENCE_LOOKUP_H_
#define ZENTAK_LANGUAGE_SENTENCE_LOOKUP_H_

#include "document/annotation.h"

namespace qor {

class Blackboard;

// The entry of blackboard.sentences for the last sentence that begins at or
// before `offset`: offsets between two sentences belong to the earlier one.
// Offset 0 gives the first entry. Null when no sentence begins at or before
// the offset (an empty index included). A binary search; the entry stays
// valid until the index changes.
SentenceInfo* get_sentence(Blackboard& blackboard, unsigned offset);

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_SENTENCE_LOOKUP_H_
