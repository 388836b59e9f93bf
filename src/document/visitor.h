// The walk over an annotation list that renderings, printers and encoders
// share: each annotation is handed to the handler for its kind, and
// sentences are descended into wherever they appear.
//
// A visitor derives from Visitor<itself> and hides the handlers it needs;
// the others ignore their annotation:
//
//   class TokenCounter : public qor::Visitor<TokenCounter> {
//    public:
//     void on_token(qor::Token const*) { ++count; }
//     int count = 0;
//   };
//
// Handlers are bound at compile time, so a walk costs one switch per node.

#ifndef ZENTAK_DOCUMENT_VISITOR_H_
#define ZENTAK_DOCUMENT_VISITOR_H_

#include "document/annotation.h"

namespace qor {

template <typename Derived>
class Visitor {
 public:
  virtual ~Visitor() = default;

  // Visits the annotations of the list in order. Overridable by visitors
  // that bracket a list with output of their own; the result is true unless
  // such an override reports otherwise.
  virtual bool visit(zentak::common::RawPtrList<Annotation> const& annotations) {
    for (Annotation const& annotation : annotations) visit(&annotation);
    return true;
  }

  // Hands `annotation` to the handler of its kind; a sentence goes to
  // on_sentence and then has its own members visited.
  void visit(Annotation const* annotation) {
    Derived& self = static_cast<Derived&>(*this);
    switch (annotation->type) {
      case Annotation::kSentence: {
        auto const* sentence = static_cast<Sentence const*>(annotation);
        self.on_sentence(sentence);
        visit(sentence->annotations);
        break;
      }
      case Annotation::kConcept:
        self.on_concept(static_cast<Concept const*>(annotation));
        break;
      case Annotation::kToken:
        self.on_token(static_cast<Token const*>(annotation));
        break;
      case Annotation::kEndAnnotation:
        self.on_end(static_cast<EndAnnotation const*>(annotation));
        break;
      case Annotation::kEndOfStream:
        self.on_end_of_stream(static_cast<EndOfStream const*>(annotation));
        break;
    }
  }

  void on_sentence(Sentence const*) {}
  void on_concept(Concept const*) {}
  void on_token(Token const*) {}
  void on_end(EndAnnotation const*) {}
  void on_end_of_stream(EndOfStream const*) {}
};

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_VISITOR_H_
