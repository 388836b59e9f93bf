/*
 * Builds the grammar for a formatted attribute value. One raw rule matches the f and its quoted
 * template, and CheckTemplate runs the template check on the matched range. The written text
 * becomes the attribute only when the check accepts it.
 */
#include "compiler/frontend/fstring_grammar.h"

#include "compiler/frontend/fstring_template.h"

namespace qor {
namespace compiler {

namespace {

struct CheckTemplate {
  template <class Context>
  void operator()(SourceRange const& range, Context& context, bool& pass) const {
    pass = parser::action::check_formated_attributes_fn(range);
    if (pass) boost::fusion::at_c<0>(context.attributes).assign(range.begin(), range.end());
  }
};

}  // namespace

FStringGrammar::FStringGrammar() : FStringGrammar::base_type(qr_fstring_, "FStringGrammar") {
  using qi::char_;
  using qi::lit;
  // The triple-quoted form is tried first; inside it, single or doubled quotes are text, and only
  // three quotes end it.
  qr_fstring_ = qi::raw[lit('f') >>
                        ((lit("\"\"\"") >> +(char_ - lit("\"\"\"")) >> lit("\"\"\"")) |
                         (lit('"') >> +(entry_.code_point_escape | entry_.escape | (char_ - '"')) >>
                          lit('"')))][CheckTemplate()];
  qr_fstring_.name("qr_fstring");
  get_parser_diagnostics().add("qr_fstring", "Invalid fstring value check.");
  attach_fail_handler(qr_fstring_);
}

}  // namespace compiler
}  // namespace qor
