// Conjecture: lexicon entries learnt from the results of a domain's
// "conjecture" rules and looked up again over the document, so that every
// other occurrence of a learnt text becomes a concept as well.
//
// The text of a learnt concept (its tokens' literals joined by spaces,
// without the characters "(){}:.[]*+") maps to the concept's uri; the
// concepts found again share the learnt concept's attributes. Learning is
// traced on the runtime logger (id 256) at trace level, lines beginning
// with "[CONJECTURE]:".

#ifndef ZENTAK_ENTITIES_CONJECTURE_H_
#define ZENTAK_ENTITIES_CONJECTURE_H_

#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "document/add_concept.h"
#include "document/concept_attributes.h"

namespace qor {

class Attributes;
class Blackboard;
class Concept;

namespace conjecture {

// One learnt entry.
struct ConceptData {
  std::string uri;
  // The concept that created the entry; not owned, only compared.
  Concept const* concept = nullptr;
  // Its shared store is shared with the concepts of the entry.
  ConceptAttributes attributes;
  // Once set, the entry is neither extended, learnt again nor applied.
  bool deleted = false;
};

// The concept inserter of a document's "conjecture" clusters: inserts
// through the document's own inserter and learns what was inserted. A uri
// beginning with "$" or naming a rule function teaches nothing. Besides the
// text, an attribute "_ending" teaches text + value and "_replace" of the
// form /pattern/replacement/ the text with every match replaced; an
// invalid pattern throws.
class Conjector : public IAddConcept {
 public:
  explicit Conjector(Blackboard* blackboard);
  ~Conjector() override;

  Concept* operator()(RawPtrIterator first, RawPtrIterator last, std::string const& uri,
                      std::string const& attributes, Concept* parent,
                      std::string const& rule_id) override;
  Concept* operator()(Annotation const* first, Annotation const* last, std::string const& uri,
                      std::string const& attributes, Concept* parent,
                      std::string const& rule_id) override;

  // Learns `text` as `uri`, the entry taking over the concept's attributes;
  // or extends the entry the same concept made for the same uri. False when
  // the text is deleted or taken by another uri or concept (traced "Cannot
  // merge types").
  bool add_entry(Concept* concept, std::string const& uri, std::string const& text);
  // Un-learns the entry of the concept's text, special characters
  // included, when its uri is `uri`.
  void mark_as_deleted(Concept const* concept, std::string const& uri);

  std::map<std::string, std::shared_ptr<ConceptData>> const& entries() const { return entries_; }

 private:
  Blackboard* blackboard_;
  std::map<std::string, std::shared_ptr<ConceptData>> entries_;
};

}  // namespace conjecture

// A new collector for the document, with no entries.
std::shared_ptr<conjecture::Conjector> create_conjecture_collector(Blackboard& blackboard);

// Un-learns the concept's entry when the document's collector has entries.
void delete_conjecture(Blackboard& blackboard, Concept const* concept, std::string const& uri);

// Builds one lexicon of the live entries and inserts each hit over the
// document's literal stream (built when missing) as a concept of the
// learnt uri, rule id "conjecture", sharing the entry's attributes. Does
// nothing without a collector or without live entries.
void apply_conjecture(Blackboard& blackboard);

// `list` as "@key=\"value\";key=\"value\"" (no escaping); "@" when empty.
std::ostream& add_to_stream(std::ostream& out, Attributes const& list);

}  // namespace qor

#endif  // ZENTAK_ENTITIES_CONJECTURE_H_
