/*
 * Every constructor hands on to the five-argument one, which alone stores the fields, and none
 * sets `arguments`, so it stays empty. The shorter forms fill in what they are not given: the name
 * is the concept's uri, or empty without a concept, and the two-argument form also finds the
 * sentence from the concept's begin offset.
 */
#include "document/context.h"

#include "document/annotation.h"
#include "document/sentence_lookup.h"

namespace qor {
namespace runtime {
namespace {

std::string uri_of(Concept const* concept) {
  return concept != nullptr ? concept->uri : std::string();
}

// Null when either pointer is null, so a context can be made with no document or no concept.
// Otherwise the sentence is looked up by where the concept begins.
SentenceInfo* sentence_of(Blackboard* blackboard, Concept const* concept) {
  if (blackboard == nullptr || concept == nullptr) return nullptr;
  return get_sentence(*blackboard, concept->begin_offset);
}

}  // namespace

Context::Context() : Context(nullptr) {}

Context::Context(Blackboard* blackboard) : Context(blackboard, nullptr, nullptr, nullptr) {}

// The concept is passed twice, as the call concept and as its own top concept.
Context::Context(Blackboard* blackboard, Concept* concept)
    : Context(blackboard, uri_of(concept), sentence_of(blackboard, concept), concept, concept) {}

Context::Context(Blackboard* blackboard, SentenceInfo* sentence, Concept* concept,
                 Concept* top_concept)
    : Context(blackboard, uri_of(concept), sentence, concept, top_concept) {}

Context::Context(Blackboard* blackboard, std::string const& name, SentenceInfo* sentence,
                 Concept* concept, Concept* top_concept)
    : blackboard(blackboard),
      name(name),
      sentence(sentence),
      concept(concept),
      top_concept(top_concept) {}

}  // namespace runtime
}  // namespace qor
