// The filters of the results writers: which concepts a sentence record
// leaves out, and which attribute keys an attribute object writes.

#ifndef ZENTAK_API_JSON_FILTERS_H_
#define ZENTAK_API_JSON_FILTERS_H_

#include <string>

#include "document/concept_attributes.h"

namespace qor {

class Annotation;
class Blackboard;
class Concept;

// Decides which concepts a sentence record leaves out.
class FilterConceptInterface {
 public:
  // True when `concept` is left out.
  virtual bool operator()(Concept const& concept) const = 0;
  virtual ~FilterConceptInterface();
};

namespace v2 {

// The client's view: concepts marked "import" and not "deleted", without
// the helper concepts whose URI begins with "$" or ":".
class ImportOnlyFilter : public FilterConceptInterface {
 public:
  bool operator()(Concept const& concept) const override;
};

// The rule compiler's view: every concept but the deleted ones (deleted
// "zek::filter..." concepts stay) and the unmarked helper concepts.
class ZkcFilter : public FilterConceptInterface {
 public:
  bool operator()(Concept const& concept) const override;
};

// Leaves nothing out.
class FilterNothing : public FilterConceptInterface {
 public:
  bool operator()(Concept const& concept) const override;
};

// Attribute-key filters: true when the key is written. The default one hides
// the internal keys ("_...") and the inheritance keys ("inherit..."), the
// debugging one only the inheritance keys, the last one nothing.
struct json_printer_attribute_filter {
  bool operator()(std::string const& key) const;
};
struct json_printer_attribute_filter_dbg {
  bool operator()(std::string const& key) const;
};
struct json_printer_attribute_filter_none {
  bool operator()(std::string const& key) const;
};

// The debugging filter when the document's debug flag "rule_info" is on,
// the default one otherwise.
AttributeKeyFilter get_filter(Blackboard& blackboard);

// True for the annotations that records are written of: tokens and concepts.
bool is_valid(Annotation const& annotation);

}  // namespace v2
}  // namespace qor

#endif  // ZENTAK_API_JSON_FILTERS_H_
