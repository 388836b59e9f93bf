/*
 * Builds the decorator grammar once per construction: the six decorator keywords enter the symbol
 * table through add_keyword, which the start rule then consults after "@", and the matched rest of
 * the line passes through on_decorator before it becomes the node's text.
 */
#include "compiler/frontend/statement_decorator_grammar.h"

#include "compiler/frontend/ast_adapted.h"
#include "compiler/frontend/decorator_keywords.h"
#include "compiler/frontend/entry_text.h"

namespace qor {
namespace compiler {

namespace {

// Semantic action on the decorator text: on_decorator edits the string in place, and the match is
// never refused because `pass` is left untouched.
struct CleanText {
  template <class Context>
  void operator()(std::string& text, Context& /*context*/, bool& /*pass*/) const {
    parser::action::on_decorator(text);
  }
};

}  // namespace

StatementDecoratorGrammar::StatementDecoratorGrammar()
    : StatementDecoratorGrammar::base_type(statement_decorator_, "StatementDecoratorGrammar") {
  using qi::eol;
  using qi::lit;
  for (std::string const* keyword :
       {&decorator_keyword::stem, &decorator_keyword::test, &decorator_keyword::dependency,
        &decorator_keyword::expected, &decorator_keyword::not_expected,
        &decorator_keyword::language}) {
    add_keyword(*keyword);
  }

  rest_of_line_ = +(qi::char_ - eol);
  statement_decorator_ %=
      lit('@') > (keywords_ >> lit(':') >> rest_of_line_[CleanText()] >> eol);

  statement_decorator_.name("statement_decorator_start_rule");
  // The second name is the one the rule keeps, and it is the key under which the message below is
  // registered.
  statement_decorator_.name("statement_decorator");
  get_parser_diagnostics().add("statement_decorator",
                               "Could not parse rule decorator. Available decorators "
                               "(@test:,@expected:,@dependency:@language)");
  attach_fail_handler(statement_decorator_);
  qi::on_success(statement_decorator_, AnnotationLocation());
}

void StatementDecoratorGrammar::add_keyword(std::string const& keyword) {
  // find returns null for an unknown keyword, so a keyword already in the table is not added
  // twice.
  if (keyword.empty() || keywords_.find(keyword) != nullptr) return;
  keywords_.add(keyword, keyword);
}

}  // namespace compiler
}  // namespace qor
