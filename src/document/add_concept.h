// The interface through which rule matchers, plugins and clients add
// concepts to a document; the domain floor implements it
// (domain/concept_collector.h).

#ifndef ZENTAK_DOCUMENT_ADD_CONCEPT_H_
#define ZENTAK_DOCUMENT_ADD_CONCEPT_H_

#include <string>

#include "document/annotation.h"

namespace qor {

// How rule matchers, plugins and clients add concepts. [first, last) is the
// match: first its first annotation, last the annotation just after it,
// both in one sentence's member list and never null. `attributes` is the
// rule's attribute string for the capture (see parse_attributes), `parent`
// the concept returned for the enclosing capture (outer captures are added
// before inner ones) or null, `rule_id` the matching rule. Returns the
// concept inserted or updated, or null when the match is refused.
class IAddConcept {
 public:
  virtual Concept* operator()(RawPtrIterator first, RawPtrIterator last, std::string const& uri,
                              std::string const& attributes, Concept* parent,
                              std::string const& rule_id) = 0;
  virtual Concept* operator()(Annotation const* first, Annotation const* last,
                              std::string const& uri, std::string const& attributes,
                              Concept* parent, std::string const& rule_id) = 0;
  virtual ~IAddConcept();
};

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_ADD_CONCEPT_H_
