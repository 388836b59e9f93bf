/*
 * Builds the parser of the "on" statement from a name text, the braced AttributesAnyGrammar
 * entries and a closing semicolon, and registers its error message.
 */
#include "compiler/frontend/annotation_definition_grammar.h"

#include "compiler/frontend/ast_adapted.h"

namespace qor {
namespace compiler {

AnnotationDefinitionGrammar::AnnotationDefinitionGrammar()
    : AnnotationDefinitionGrammar::base_type(gr_on_annotation_, "AnnotationDefinitionGrammar") {
  using qi::lit;
  names_ = +qi::char_("a-zA-Z0-9_, ");
  // Every part after "on" is an expectation, so a missing one fails through the attached handler;
  // names_ has no skipper, so the blanks it reads stay in the text.
  gr_on_annotation_ %=
      lit("on") > names_ > lit(':') > lit('{') > entries_ > lit('}') > lit(';');

  gr_on_annotation_.name("gr_on_annotation");
  get_parser_diagnostics().add("gr_on_annotation",
                               "Invalid on annotation section: syntax: on Annotation :{ ... }");
  attach_fail_handler(gr_on_annotation_);
  qi::on_success(gr_on_annotation_, AnnotationOffset());
}

}  // namespace compiler
}  // namespace qor
