// The name of a concept or of a capture target, with optional namespace
// parts: "Person", "geo::City", "::Date", "a.b". Its text is the source text
// as written; nothing is skipped inside. Grammar units only (Qi).
//
// A one-character name ("x") is reported with "Invalid group name should be
// more than one Character and only contain A-Za-z0-9_:" and refused. A
// single colon ("ns:City") is reported with "Invalid group name namespace
// separator be '::' not ':' " and ends the name before it ("ns"). A name
// that check_concept_names refuses is refused (that check files its own
// errors).

#ifndef ZENTAK_COMPILER_FRONTEND_GROUP_IDENTIFIER_H_
#define ZENTAK_COMPILER_FRONTEND_GROUP_IDENTIFIER_H_

#include <string>

#include "compiler/frontend/grammar_support.h"

namespace qor {
namespace compiler {

// Registers the messages of its rules "r_group_identifier" (the start) and
// "r_namespace_separator" in the constructing thread's grammar context.
class GroupIdentifier : public qi::grammar<SourceIterator, std::string()> {
 public:
  GroupIdentifier();

 private:
  qi::rule<SourceIterator, std::string()> r_group_identifier_;
  qi::rule<SourceIterator, std::string()> r_namespace_separator_;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_GROUP_IDENTIFIER_H_
