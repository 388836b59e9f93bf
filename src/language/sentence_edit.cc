/*
 * Splits and joins sentences by relinking their member lists in place. The links live in the
 * nodes, so move_from splices a run of members in constant time. cut_sentence and join_sentences
 * are built on it, and each then repairs the end marker so that it closes the sentence's
 * "Sentence" concept, which sentence_concept looks for only as the first member. split_sentence
 * and append_sentences wrap them, adding the init-token mark and the update of the blackboard's
 * sentence index.
 */
#include "language/sentence_edit.h"

#include <algorithm>

#include "document/blackboard.h"
#include "document/navigation.h"
#include "document/token_predicates.h"

namespace qor {
namespace {

constexpr char kSentenceConcept[] = "Sentence";

bool is_sentence_concept(Annotation const* node) {
  return node != nullptr && node->type == Annotation::kConcept &&
         static_cast<Concept const*>(node)->uri == kSentenceConcept;
}

Concept* sentence_concept(Sentence* sentence) {
  Annotation* const head = sentence->annotations.head;
  // Only the first member is checked, because cut_sentence pushes the concept before it moves the
  // members in.
  return is_sentence_concept(head) ? static_cast<Concept*>(head) : nullptr;
}

// Moves `first`, a member of `from`, and every member after it to the end
// of `to`, in constant time: the links are in the nodes.
void move_from(zentak::common::RawPtrList<Annotation>& from, Annotation* first,
               zentak::common::RawPtrList<Annotation>& to) {
  // Precondition: `first` belongs to `from`. Nodes are relinked, not copied, so pointers to them
  // stay valid. If `first` was the head, `from` ends up empty.
  Annotation* const last = from.tail;
  from.tail = first->prev;
  if (from.tail != nullptr) {
    from.tail->next = nullptr;
  } else {
    from.head = nullptr;
  }
  first->prev = to.tail;
  if (to.tail != nullptr) {
    to.tail->next = first;
  } else {
    to.head = first;
  }
  to.tail = last;
}

void close_with(EndAnnotation* marker, Concept* concept) {
  // The marker lists the concept, and the concept points back to the marker and takes its end
  // offset.
  marker->add(concept);
  concept->end_annotation = marker;
  concept->end_offset = marker->end_offset;
}

}  // namespace

Sentence* split_sentence(AnnotationCollection& collection, Sentence* sentence, Annotation*,
                         Annotation* first) {
  Sentence* const tail = cut_sentence(collection, sentence, first);
  set_init_token_attribute(tail->annotations);
  return tail;
}

Sentence* cut_sentence(AnnotationCollection& collection, Sentence* sentence, Annotation* first) {
  auto& members = sentence->annotations;
  auto* tail = new Sentence(first->begin_offset, sentence->end_offset);
  collection.insert(sentence->next, tail);
  Token const* before = find_previous_token(RawPtrIterator(first), 1);
  // Example: with a token spanning 52..57 before `first`, the old sentence now ends at 57. Without
  // any such token it ends where `first` begins.
  sentence->end_offset = before != nullptr ? before->end_offset : first->begin_offset;

  auto* tail_concept = new Concept(kSentenceConcept, tail->begin_offset, tail->end_offset);
  // The concept is pushed before the moved members so that it becomes the tail's first member.
  tail->annotations.push_back(tail_concept);
  move_from(members, first, tail->annotations);

  // The old end marker moved with the tail, before the end of stream.
  Annotation* const stream_end = tail->annotations.tail;
  Annotation* const marker = stream_end->prev;
  EndAnnotation* tail_end = nullptr;
  // Reusing the moved marker drops every concept it closed, the old sentence's included. The old
  // sentence gets a fresh marker below.
  if (marker != nullptr && marker->type == Annotation::kEndAnnotation) {
    tail_end = static_cast<EndAnnotation*>(marker);
    tail_end->concepts.clear();
  } else {
    tail_end = new EndAnnotation(tail->end_offset);
    tail->annotations.insert(stream_end, tail_end);
  }
  close_with(tail_end, tail_concept);

  auto* end = new EndAnnotation(sentence->end_offset);
  members.push_back(end);
  members.push_back(new EndOfStream(sentence->end_offset));
  if (Concept* own = sentence_concept(sentence)) close_with(end, own);
  return tail;
}

Sentence* append_sentences(Blackboard& blackboard, AnnotationCollection& collection,
                           std::size_t index, Sentence* sentence) {
  Sentence* const next = next_sentence(sentence);
  if (next == nullptr) return sentence;
  // The joined sentence's entry follows the one at `index`.
  auto& sentences = blackboard.sentences;
  // The search starts after `index`, clamped to the size. If no entry is found, nothing is erased,
  // but the join still happens.
  auto const entry =
      std::find_if(sentences.begin() + std::min(index + 1, sentences.size()), sentences.end(),
                   [next](auto const& item) { return item.second.sentence == next; });
  if (entry != sentences.end()) sentences.erase(entry);
  return join_sentences(collection, sentence, next);
}

Sentence* next_sentence(Sentence* sentence) {
  for (Annotation* node = sentence->next; node != nullptr; node = node->next) {
    if (node->type == Annotation::kSentence) return static_cast<Sentence*>(node);
  }
  return nullptr;
}

Sentence* join_sentences(AnnotationCollection& collection, Sentence* sentence, Sentence* next) {
  auto& members = sentence->annotations;
  // The end of stream is removed first so that the end marker becomes the tail that
  // remove_safe_end_annotation_sentence inspects.
  if (members.tail != nullptr && members.tail->type == Annotation::kEndOfStream) {
    Annotation* const stream_end = members.tail;
    members.unlink(stream_end);
    delete stream_end;
  }
  // A marker that still closes other concepts stays inside the joined sentence, without its
  // Sentence concepts.
  if (remove_safe_end_annotation_sentence(members.tail)) {
    Annotation* const marker = members.tail;
    members.unlink(marker);
    delete marker;
  }
  Concept* next_concept = sentence_concept(next);
  if (next_concept != nullptr) next->annotations.unlink(next_concept);
  if (Annotation* const rest = next->annotations.head) move_from(next->annotations, rest, members);
  sentence->end_offset = next->end_offset;
  // This makes the joined sentence's concept end at the marker that came over from `next`.
  fix_sentence_end_annotation(sentence);

  // The splice has already emptied `next`'s list, so its former members survive inside `sentence`.
  collection.unlink(next);
  delete next_concept;
  delete next;
  return sentence;
}

void set_init_token_attribute(zentak::common::RawPtrList<Annotation>& members) {
  if (Token* const word = first_word(members.head)) mark_init_token(word);
}

Token* first_word(Annotation* from) {
  for (Annotation* node = from; node != nullptr; node = node->next) {
    if (node->type != Annotation::kToken) continue;
    auto* token = static_cast<Token*>(node);
    if (!is_punctuation(token)) return token;
  }
  return nullptr;
}

void mark_init_token(Token* token) {
  token->properties.insert("init-token");
  token->properties.erase("nf");
}

bool remove_safe_end_annotation_sentence(Annotation* annotation) {
  if (annotation == nullptr || annotation->type != Annotation::kEndAnnotation) return false;
  auto& concepts = static_cast<EndAnnotation*>(annotation)->concepts;
  // Only Sentence concepts are removed. The answer is also true for a marker whose list was empty
  // to begin with.
  concepts.erase(std::remove_if(concepts.begin(), concepts.end(), is_sentence_concept),
                 concepts.end());
  return concepts.empty();
}

void fix_sentence_end_annotation(Sentence* sentence) {
  Concept* const concept = sentence_concept(sentence);
  if (concept == nullptr) return;
  Annotation* node = sentence->annotations.tail;
  while (node != nullptr && node->type != Annotation::kEndAnnotation) node = node->prev;
  if (node == nullptr) return;
  auto* marker = static_cast<EndAnnotation*>(node);
  remove_safe_end_annotation_sentence(marker);
  close_with(marker, concept);
}

}  // namespace qor
