// A target of the rule language: the concept or function that a capture, a
// lexicon or a concept definition names, with its arguments, such as
//
//   City(kind="city")        uri "City", attributes [("kind", "\"city\"")]
//   ::python::geo::resolve   uri "::python::geo::resolve", no attributes
//
// Values are kept as written in the source, quotes included.

#ifndef ZENTAK_FORMAT_ASSIGN_CAPTURE_GROUP_H_
#define ZENTAK_FORMAT_ASSIGN_CAPTURE_GROUP_H_

#include <string>
#include <utility>

#include "foundation/attribute_string.h"

namespace qor {
namespace compiler {
namespace ast {
namespace node {

class AssignCaptureGroup {
 public:
  AssignCaptureGroup() = default;
  AssignCaptureGroup(std::string uri, AttributeList attributes)
      : uri_(std::move(uri)), attributes_(std::move(attributes)) {}

  std::string const& uri() const { return uri_; }
  // Unnamed captures receive a generated name after parsing.
  void set_uri(std::string uri) { uri_ = std::move(uri); }
  // In source order; a key may occur more than once.
  AttributeList const& attributes() const { return attributes_; }
  void set_attributes(AttributeList attributes) { attributes_ = std::move(attributes); }

  bool operator==(AssignCaptureGroup const& other) const {
    return uri_ == other.uri_ && attributes_ == other.attributes_;
  }
  bool operator!=(AssignCaptureGroup const& other) const { return !(*this == other); }

 private:
  std::string uri_;
  AttributeList attributes_;
};

}  // namespace node
}  // namespace ast
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_FORMAT_ASSIGN_CAPTURE_GROUP_H_
