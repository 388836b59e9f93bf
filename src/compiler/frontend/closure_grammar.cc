#include "compiler/frontend/closure_grammar.h"

namespace qor {
namespace compiler {

ClosureGrammar::ClosureGrammar() : ClosureGrammar::base_type(r_closure_, "closure_grammar") {
  using qi::lit;
  // hold: the numbers of "{2," must not stay in the caller's attribute.
  r_closure_ = qi::hold[lit('{') >> qi::raw[+qi::digit >> -(lit(',') >> +qi::digit)] >> lit('}')] |
               qi::raw[qi::char_("+*?")];
  r_closure_.name("r_closure");
  get_parser_diagnostics().add("r_closure", "Invalid closure.");
  attach_fail_handler(r_closure_);
}

}  // namespace compiler
}  // namespace qor
