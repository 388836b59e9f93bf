// The annotation definition, a top-level statement that gives one or more
// annotation names a scope, an attribute list and trigger functions:
//
//   on Person, City : { scope = "sentence", triggers = [ ::p::m::f ] };
//
// The names are kept as one text, exactly as matched: letters, digits, "_",
// commas and blanks, so "Person, City " above (the blank before the colon
// included). The entries are those of AttributesAnyGrammar. The node's line
// is that of "on", after any white space and comments before it. Grammar
// units only (Qi).

#ifndef ZENTAK_COMPILER_FRONTEND_ANNOTATION_DEFINITION_GRAMMAR_H_
#define ZENTAK_COMPILER_FRONTEND_ANNOTATION_DEFINITION_GRAMMAR_H_

#include <string>

#include "compiler/frontend/ast.h"
#include "compiler/frontend/attributes_any_grammar.h"
#include "compiler/frontend/grammar_support.h"

namespace qor {
namespace compiler {

// Registers "Invalid on annotation section: syntax: on Annotation :{ ... }"
// for its start rule "gr_on_annotation" in the constructing thread's
// grammar context.
class AnnotationDefinitionGrammar
    : public qi::grammar<SourceIterator, ast::node::AnnotationDefinition(), Skipper> {
 public:
  AnnotationDefinitionGrammar();

 private:
  AttributesAnyGrammar entries_;
  qi::rule<SourceIterator, std::string()> names_;
  qi::rule<SourceIterator, ast::node::AnnotationDefinition(), Skipper> gr_on_annotation_;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_ANNOTATION_DEFINITION_GRAMMAR_H_
