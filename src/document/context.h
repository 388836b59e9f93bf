// The call context of a rule function or plugin call: which document, which
// sentence and which concepts a rule function works on. Contexts are copied
// by value into the document's queue of delayed calls; their pointers refer
// into the document and stay valid until the queue has run.

#ifndef ZENTAK_DOCUMENT_CONTEXT_H_
#define ZENTAK_DOCUMENT_CONTEXT_H_

#include <optional>
#include <string>

#include "foundation/attribute_string.h"

namespace qor {

class Blackboard;
class Concept;
struct SentenceInfo;

namespace runtime {

struct Context {
  // No document: every pointer null, the name empty.
  Context();
  explicit Context(Blackboard* blackboard);
  // The call of `concept` (may be null: no name, no sentence): its uri as
  // the name, the sentence that holds its begin offset (none without a
  // blackboard or sentence index), and the concept as its own top concept.
  Context(Blackboard* blackboard, Concept* concept);
  // The name is the concept's uri, or empty without a concept. Any pointer
  // may be null. `top_concept` is the concept of the outermost capture of
  // the match.
  Context(Blackboard* blackboard, SentenceInfo* sentence, Concept* concept, Concept* top_concept);
  Context(Blackboard* blackboard, std::string const& name, SentenceInfo* sentence, Concept* concept,
          Concept* top_concept);

  Blackboard* blackboard;
  // The function to call: a built-in name ("zek::push_att") or a plugin URI.
  std::string name;
  // Set only when a concept definition calls a function with arguments of
  // its own; calls from rules read the call concept's attributes instead.
  std::optional<AttributeList> arguments;
  SentenceInfo* sentence;
  Concept* concept;
  Concept* top_concept;
};

}  // namespace runtime
}  // namespace qor

#endif  // ZENTAK_DOCUMENT_CONTEXT_H_
