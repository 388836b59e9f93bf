/*
 * Builds the define grammar: "define" followed by ":" may still backtrack, every later part is
 * expected, and a success records the statement's offset.
 */
#include "compiler/frontend/variable_grammar.h"

#include "compiler/frontend/ast_adapted.h"

namespace qor {
namespace compiler {

VariableGrammar::VariableGrammar(bool report)
    : VariableGrammar::base_type(variable_, "VariableGrammar") {
  using qi::char_;
  using qi::lit;
  name_ = +char_("a-zA-Z0-9_");
  value_ = +(char_ - lit(';'));
  variable_ %= (lit("define") >> lit(':')) > name_ > lit('=') > value_ > lit(';');

  qi::on_success(variable_, AnnotationOffset());
  variable_.name("variable_start_rule");
  // Only with `report` does the rule take the name its message is registered under.
  if (report) {
    variable_.name("variable");
    get_parser_diagnostics().add("variable", "Could not parse Variable");
    attach_fail_handler(variable_);
  }
}

}  // namespace compiler
}  // namespace qor
