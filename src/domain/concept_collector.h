// Concept insertion: turning a rule match (a stretch of a sentence, a
// concept URI, an attribute string, the concept of the enclosing capture)
// into a concept of the sentence's member list.
//
// Insertion places the concept under the overlap rules (a concept of the
// same URI enclosing, crossing or starting with the match), closes it with
// an end marker, and runs the steps that give it its final state: the
// part-of-speech condition, inheritance, deletion of nested concepts of its
// URI, formatted attribute values, rule functions, the current domain's
// concept definitions and memento conditions. A refused match returns null
// and leaves the list as it was.
//
// Each document has one collector (Blackboard::collector), made by
// create_collector and used by the document's thread only.

#ifndef ZENTAK_DOMAIN_CONCEPT_COLLECTOR_H_
#define ZENTAK_DOMAIN_CONCEPT_COLLECTOR_H_

#include <cstdint>
#include <memory>
#include <string>

#include "document/add_concept.h"
#include "document/annotation.h"
#include "document/attributes.h"

namespace qor {

class Blackboard;

class AddConceptToCollection : public IAddConcept {
 public:
  // Reads the document's debug flags "insertion" and "overlap" and its
  // rule-information switch once.
  explicit AddConceptToCollection(Blackboard& blackboard);
  ~AddConceptToCollection() override;

  // Parses the attribute string and inserts. A URI with "+" carries
  // canonical forms: "Great+Britain+Country" gives a Country concept with
  // the "canonical" values Great and Britain. The URI "zek::filter" gets a
  // number computed from its attributes, so that each distinct filter call
  // is a concept of its own.
  Concept* operator()(RawPtrIterator first, RawPtrIterator last, std::string const& uri,
                      std::string const& attributes, Concept* parent,
                      std::string const& rule_id) override;
  Concept* operator()(Annotation const* first, Annotation const* last, std::string const& uri,
                      std::string const& attributes, Concept* parent,
                      std::string const& rule_id) override;

  // Inserts a concept of `uri` with a copy of `attributes` (which stays
  // unchanged), plus "_domain" (the last three path components of the
  // current domain's name) when rule information is on. The match:
  //   - is refused when its start lies in no sentence, when a concept of
  //     its URI starts before it and crosses or covers it (a covering one is
  //     marked deleted instead when the match has "match" = "shortest"),
  //     when a longer concept of its URI starts with it, when its URI is one
  //     of the current domain's no_crlf_concepts and its text holds a line
  //     feed, or when it would update a filtered concept;
  //   - updates the concept of its URI with the same span: adds the parent
  //     and the attributes, clears its deleted mark, and repeats the
  //     part-of-speech, inheritance and rule-function steps;
  //   - otherwise inserts a new concept in front of the concepts it covers
  //     that start with it (inside a parent of the same span), closes it,
  //     and runs all the steps; a concept failing its "pos" condition is
  //     returned marked deleted.
  // Debug flag "insertion" prints each match and its outcome on standard
  // output ("add concept:Person:0:10 [John Smith]", " - add new:Person"),
  // "overlap" each crossing concept. Exceptions of the steps pass through;
  // a concept already linked stays in the list. Throws qor::Exception for
  // a null position.
  Concept* operator()(RawPtrIterator first, RawPtrIterator last, std::string const& uri,
                      Attributes const& attributes, Concept* parent);

 protected:
  Blackboard& blackboard() const { return *blackboard_; }

 private:
  struct Match;

  Concept* update(Match const& match, Concept* existing);
  Concept* insert(Match const& match, Annotation* position);
  void add_domain_attribute(Concept* concept) const;
  void print_match(Match const& match) const;
  void print_outcome(int status, std::string const& uri, Annotation const* place) const;

  Blackboard* const blackboard_;
  bool const debug_insertion_;
  bool const rule_info_;
  bool const debug_overlap_;
};

// Tells the document's profiler which rule produced each concept.
class AddConceptToCollectionProfiler : public AddConceptToCollection {
 public:
  using AddConceptToCollection::AddConceptToCollection;
  using AddConceptToCollection::operator();

  Concept* operator()(RawPtrIterator first, RawPtrIterator last, std::string const& uri,
                      std::string const& attributes, Concept* parent,
                      std::string const& rule_id) override;
};

// The document's collector: the profiling one when the document has a
// profiler.
std::shared_ptr<AddConceptToCollection> create_collector(Blackboard& blackboard);

// Whether the document text's bytes [begin, end) hold a line feed; carriage
// returns do not count, nor do the line feeds of words the sentence splitter
// joined across a line break. False for a document without text.
bool has_crlf(Blackboard const& blackboard, std::uint32_t begin, std::uint32_t end);

// When the current domain knows the concept's URI: gives the concept the
// domain's id, enters it (with the concept kind 0x20000000) into the
// sentence's encoded ids and marks the sentence changed, so the rule
// matcher sees it. Otherwise nothing.
void reset_encoding(Blackboard& blackboard, Concept* concept, Sentence* sentence);

}  // namespace qor

#endif  // ZENTAK_DOMAIN_CONCEPT_COLLECTOR_H_
