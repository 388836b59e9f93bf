/*
 * Writes each annotation as the visitor reaches it, through one callback per kind. A sentence
 * prints its span, and a concept prints its span, its ids, its uri and its attributes in the
 * verbose form. A token prints its literal, then each reading indented by tabs, each component of
 * a reading one tab deeper than the reading itself. An end marker prints the uri of each concept
 * it closes. print_annotaion_range follows next pointers from a concept and stops at its end
 * marker or at the end of the list.
 */
#include "document/debug_printer.h"

#include <iostream>

#include "document/concept_attributes.h"
#include "document/morph_data.h"

namespace qor {
namespace {

// Offsets are printed as the signed numbers they are compared as.
void print_span(std::ostream& out, Annotation const* annotation) {
  // An offset of 4294967295 prints as -1.
  out << '(' << static_cast<int32_t>(annotation->begin_offset) << ','
      << static_cast<int32_t>(annotation->end_offset) << ')';
}

// One reading on a line of its own, `depth` tabs in, its components one tab
// further each; the features between `open` and `close`.
void print_reading(std::ostream& out, MorphData const& reading, int depth, char const* open,
                   char const* close) {
  out << '\n';
  for (int i = 0; i < depth; ++i) out << '\t';
  out << reading.stem << ':' << reading.pos << '(' << reading.pos_id << "),r=" << reading.weight;
  if (!reading.features.empty()) {
    out << open;
    // The separator is empty before the first feature, so features sg and nom print as "sg, nom".
    char const* separator = "";
    for (std::string const& feature : reading.features) {
      out << separator << feature;
      separator = ", ";
    }
    out << close;
  }
  // Components use " ( " and " )" as delimiters, so at any depth they can be told apart from
  // top-level readings, which use " ((( ".
  for (MorphData const& component : reading.components) {
    print_reading(out, component, depth + 1, " ( ", " )");
  }
}

}  // namespace

bool RawAnnotationPrinter::visit(Token const& token) {
  out_ << "  t";
  print_span(out_, &token);
  out_ << ' ' << token.literal;
  // A token without readings still gets a second line, marked {not-found}.
  if (token.morph_data.empty()) out_ << "\n\t{not-found}";
  for (MorphData const& reading : token.morph_data) print_reading(out_, reading, 1, " ((( ", " )))");
  if (!token.properties.empty()) {
    out_ << " @(";
    // Every property is followed by ", ", the last one too, so two properties print as "@(a, b,
    // )".
    for (std::string const& property : token.properties) out_ << property << ", ";
    out_ << ')';
  }
  out_ << std::endl;
  return false;
}

void RawAnnotationPrinter::on_sentence(Sentence const* sentence) {
  out_ << "Sentence:";
  print_span(out_, sentence);
  out_ << std::endl;
}

void RawAnnotationPrinter::on_concept(Concept const* concept) {
  // A deleted concept turns the line's " c" into "x c".
  if (concept->state.test(Concept::deleted)) out_ << 'x';
  out_ << " c";
  print_span(out_, concept);
  // Each id is printed only when it is set. Because of the colon after it, an lid of 3 prints as
  // ", lid=3::Person".
  if (concept->lid) out_ << ", lid=" << *concept->lid << ':';
  if (concept->did) out_ << ", did=" << *concept->did << ':';
  // The "{ " is not closed on this line. The " }:uri" entries of the end marker close it.
  out_ << ':' << concept->uri << " { " << print_verbose(concept->attributes) << std::endl;
}

void RawAnnotationPrinter::on_end(EndAnnotation const* end) {
  out_ << " e";
  print_span(out_, end);
  out_ << ':';
  for (Annotation const* closed : end->concepts) {
    out_ << " }:" << static_cast<Concept const*>(closed)->uri;
  }
  out_ << std::endl;
}

void RawAnnotationPrinter::on_end_of_stream(EndOfStream const* end_of_stream) {
  out_ << " eos";
  print_span(out_, end_of_stream);
  out_ << ':' << std::endl;
}

void print_annotaion_range(Concept* concept) {
  RawAnnotationPrinter printer(std::cout);
  // With a null end_annotation, the walk runs to the end of the list.
  for (Annotation const* annotation = concept;
       annotation != nullptr && annotation != concept->end_annotation;
       annotation = annotation->next) {
    printer.visit(annotation);
  }
}

}  // namespace qor
