// The debug dump of an annotation list that the "print_annotations" debug
// flag asks for: every sentence, token (with all its readings, features and
// properties), concept (with its attributes) and end marker, one line each.
//
//   Sentence:(0,10)
//    c(0,10):Person { l:gender:male;
//     t(0,4) John
//   	John:Prop(1048577),r=1 ((( sg )))
//    e(10,10): }:Person
//    eos(10,10):
//
// Lines are flushed as they are written, so a dump interleaves sensibly with
// other output of the process.

#ifndef ZENTAK_DOCUMENT_DEBUG_PRINTER_H_
#define ZENTAK_DOCUMENT_DEBUG_PRINTER_H_

#include <ostream>

#include "document/annotation.h"
#include "document/visitor.h"

namespace qor {

class RawAnnotationPrinter : public Visitor<RawAnnotationPrinter> {
 public:
  // Writes to `out`, which must outlive the printer.
  explicit RawAnnotationPrinter(std::ostream& out) : out_(out) {}

  // visit(collection) prints a whole list, visit(annotation) one annotation
  // (a sentence with its members).
  using Visitor<RawAnnotationPrinter>::visit;

  // Prints the token's line(s). False: a token has nothing further to visit.
  bool visit(Token const& token);

  void on_sentence(Sentence const* sentence);
  void on_concept(Concept const* concept);
  void on_token(Token const* token) { visit(*token); }
  void on_end(EndAnnotation const* end);
  void on_end_of_stream(EndOfStream const* end_of_stream);

 private:
  std::ostream& out_;
};

// Prints, on standard output, `concept` and everything inside it up to, not
// including, its end marker. For use from a debugger.
void print_annotaion_range(Concept* concept);

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_DEBUG_PRINTER_H_
