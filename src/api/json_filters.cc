/*
 * Implements the concept and attribute-key filters of the results writers. A concept filter
 * returns true to leave a concept out of a sentence record, and a key filter returns true to write
 * a key. get_filter picks the key filter from the document's options, and is_valid picks the
 * annotation types that get records.
 */
#include "api/json_filters.h"

#include "document/annotation.h"
#include "document/blackboard.h"
#include "foundation/string_utils.h"

namespace qor {
namespace {

bool is_helper_uri(std::string const& uri) {
  return !uri.empty() && (uri.front() == '$' || uri.front() == ':');
}

}  // namespace

FilterConceptInterface::~FilterConceptInterface() = default;

namespace v2 {

bool ImportOnlyFilter::operator()(Concept const& concept) const {
  // Example: an imported, undeleted concept with URI "$x" is left out as a helper, while one with
  // URI "city" is kept.
  return !concept.state.test(Concept::import) || concept.state.test(Concept::deleted) ||
         is_helper_uri(concept.uri);
}

bool ZkcFilter::operator()(Concept const& concept) const {
  // A deleted concept is hidden unless its URI begins with "zek::filter"; the import flag is not
  // consulted for it.
  if (concept.state.test(Concept::deleted)) return !string::starts_with(concept.uri, "zek::filter");
  return !concept.state.test(Concept::import) && is_helper_uri(concept.uri);
}

bool FilterNothing::operator()(Concept const&) const { return false; }

bool json_printer_attribute_filter::operator()(std::string const& key) const {
  return !(!key.empty() && key.front() == '_') && !string::starts_with(key, "inherit");
}

bool json_printer_attribute_filter_dbg::operator()(std::string const& key) const {
  return !string::starts_with(key, "inherit");
}

bool json_printer_attribute_filter_none::operator()(std::string const&) const { return true; }

AttributeKeyFilter get_filter(Blackboard& blackboard) {
  if (blackboard.blackboard_options.rule_info) return json_printer_attribute_filter_dbg();
  return json_printer_attribute_filter();
}

bool is_valid(Annotation const& annotation) {
  return annotation.type == Annotation::kConcept || annotation.type == Annotation::kToken;
}

}  // namespace v2
}  // namespace qor
