// The statement rules of DomainParser: the statement sequence with its
// fallback and the rule statement.

#include "compiler/frontend/ast_adapted.h"
#include "compiler/frontend/domain_parser.h"
#include "compiler/frontend/node_actions.h"
#include "compiler/frontend/source_position.h"

namespace qor {
namespace compiler {

namespace {

using ast::node::Root;
using ast::node::Rule;

// The fallback: the rest of the text is reported and refused.
struct InvalidStatement {
  template <class Context>
  void operator()(SourceRange const& rest, Context& /*context*/, bool& pass) const {
    pass = invalid_statement(rest, "Invalid statement:");
  }
};

}  // namespace

void DomainParser::define_statements() {
  using qi::lit;

  qr_rule_statement_ =
      lit("rule") > lit(':') > qr_capture_group_[SetField<&Rule::body>()] > lit(';');

  fallback_ = qi::raw[qi::lexeme[+qi::char_]][InvalidStatement()];
  using InRoot = AppendTo<&Root::statements>;
  duriviroz_ = *(qr_rule_statement_[InRoot()] | qr_lexicon_statement_[InRoot()] |
                 on_statement_[InRoot()] | qr_namespace_[InRoot()] |
                 qr_priority_group_[InRoot()] | define_[InRoot()] | decorator_[InRoot()] |
                 fallback_);

  qi::on_success(qr_rule_statement_, AnnotationOffset());
}

}  // namespace compiler
}  // namespace qor
