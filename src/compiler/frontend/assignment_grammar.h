// The target written after "=" at the end of a capture or a lexicon
// statement, and each trigger function of an annotation definition: a group
// identifier, the URI, optionally followed by "@(" attribute list ")". White
// space and comments may stand between the URI, "@", "(" and the list.
//
//   Person @ ( a = "b" )   uri "Person", attributes [("a", "\"b\"")]
//   Person                 uri "Person", no attributes
//
// Once "@" is read, "(", the list and ")" are expected: a missing one is a
// syntax error reported by the enclosing rule's handler. Grammar units only
// (Qi).

#ifndef ZENTAK_COMPILER_FRONTEND_ASSIGNMENT_GRAMMAR_H_
#define ZENTAK_COMPILER_FRONTEND_ASSIGNMENT_GRAMMAR_H_

#include "compiler/frontend/attributes_grammar.h"
#include "compiler/frontend/grammar_support.h"
#include "compiler/frontend/group_identifier.h"
#include "format/assign_capture_group.h"

namespace qor {
namespace compiler {

// Registers "Missing @" for its rule "qr_addsign" in the constructing
// thread's grammar context.
class AssignmentGrammar
    : public qi::grammar<SourceIterator, ast::node::AssignCaptureGroup(), Skipper> {
 public:
  AssignmentGrammar();

 private:
  AttributesGrammar attributes_;
  GroupIdentifier group_identifier_;
  qi::rule<SourceIterator, Skipper> qr_addsign_;
  qi::rule<SourceIterator, ast::node::AssignCaptureGroup(), Skipper> start_;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_ASSIGNMENT_GRAMMAR_H_
