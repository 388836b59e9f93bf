/*
 * Locates and steps between annotations of a document. get_sentence binary-searches the
 * blackboard's sentence index, which is sorted by begin offset; the move functions follow next and
 * prev links; move_to_token walks a sentence's member list and counts tokens.
 */
#include "document/sentence_lookup.h"

#include <algorithm>

#include "document/blackboard.h"

namespace qor {

SentenceInfo* get_sentence(Blackboard& blackboard, unsigned offset) {
  auto& index = blackboard.sentences;
  if (index.empty()) return nullptr;
  // Offset 0 skips the search and gives the front entry even when it begins after 0.
  if (offset == 0) return &index.front().second;
  // upper_bound finds the first entry beginning after `offset`, and its predecessor is the answer:
  // with sentences at 0, 40 and 95, offset 60 stops at 95 and returns 40.
  auto const after =
      std::upper_bound(index.begin(), index.end(), offset,
                       [](unsigned value, auto const& entry) { return value < entry.first; });
  if (after == index.begin()) return nullptr;
  return &std::prev(after)->second;
}

Sentence* move_forward_sentence(Sentence* sentence, unsigned count) {
  Annotation* node = sentence;
  for (; node != nullptr && count > 0; --count) node = node->next;
  return static_cast<Sentence*>(node);
}

Sentence* move_backward_sentence(Sentence* sentence, unsigned count) {
  Annotation* node = sentence;
  for (; node != nullptr && count > 0; --count) node = node->prev;
  return static_cast<Sentence*>(node);
}

Sentence* move_to_sentence(Sentence* sentence, int count) {
  // 0u minus the unsigned value gives the magnitude without negating INT_MIN: -3 becomes 3.
  if (count < 0) return move_backward_sentence(sentence, 0u - static_cast<unsigned>(count));
  return move_forward_sentence(sentence, static_cast<unsigned>(count));
}

Sentence* move_to_sentence(Blackboard& blackboard, Sentence* sentence, int count) {
  if (Sentence* reached = move_to_sentence(sentence, count)) return reached;
  SentenceInfo const* first = get_sentence(blackboard, 0);
  return first != nullptr ? first->sentence : nullptr;
}

unsigned count_tokens(RawPtrIterator& it, RawPtrIterator const& end) {
  unsigned tokens = 0;
  for (; it != end; ++it) {
    if (it->type == Annotation::kToken) ++tokens;
  }
  return tokens;
}

Annotation* move_to_token(zentak::common::RawPtrList<Annotation> const& list, RawPtrIterator& it,
                          int count) {
  Annotation* node = it.get();
  if (count > 0) {
    for (; node != nullptr && count > 0; --count) node = node->next;
  } else if (count < 0) {
    // Each token passed lifts `count` toward 0, and the loop stops at the token found when it is
    // 0: from a token with -1, that token lifts it to 0 and the next token back is the answer.
    for (; node != nullptr && node != list.head; node = node->prev) {
      if (node->type != Annotation::kToken) continue;
      if (count == 0) break;
      ++count;
    }
    // Reaching the head means too few tokens lay before `it`.
    if (node == list.head) node = nullptr;
  }
  it = RawPtrIterator(node);
  return node;
}

}  // namespace qor
