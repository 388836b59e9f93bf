// Finding the sentence of a document that holds a byte offset, and moving
// between sentences and between the members of a sentence. None allocates.

#ifndef ZENTAK_DOCUMENT_SENTENCE_LOOKUP_H_
#define ZENTAK_DOCUMENT_SENTENCE_LOOKUP_H_

#include "document/annotation.h"

namespace qor {

class Blackboard;

// The entry of blackboard.sentences for the last sentence that begins at or
// before `offset`: offsets between two sentences belong to the earlier one.
// Offset 0 gives the first entry. Null when no sentence begins at or before
// the offset (an empty index included). A binary search; the entry stays
// valid until the index changes.
SentenceInfo* get_sentence(Blackboard& blackboard, unsigned offset);

// The sentence `count` next (previous) links away; null when the links run
// out first.
Sentence* move_forward_sentence(Sentence* sentence, unsigned count);
Sentence* move_backward_sentence(Sentence* sentence, unsigned count);
// Backward for a negative count, forward for a positive one; `sentence`
// itself for 0.
Sentence* move_to_sentence(Sentence* sentence, int count);
// The same, but a move that runs out gives the document's first sentence
// (null when it has none).
Sentence* move_to_sentence(Blackboard& blackboard, Sentence* sentence, int count);

// The tokens in [it, end); `it` ends at `end`.
unsigned count_tokens(RawPtrIterator& it, RawPtrIterator const& end);

// For a positive `count`, the member `count` links after `it`, of any kind;
// null (and `it` at the end) when the list ends first. For 0, the member at
// `it`. For a negative count, the |count|-th token walking back from `it`,
// `it`'s own annotation counting when it is a token, so -1 from a token is
// the token before it; the first member of `list` (the sentence's concept)
// is never examined and reaching it gives null. `it` is left on the answer.
Annotation* move_to_token(zentak::common::RawPtrList<Annotation> const& list, RawPtrIterator& it,
                          int count);

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_SENTENCE_LOOKUP_H_
