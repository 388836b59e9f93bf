// The namespace and chain statements of DomainParser.

#include "compiler/frontend/ast_adapted.h"
#include "compiler/frontend/domain_parser.h"
#include "compiler/frontend/node_actions.h"

namespace qor {
namespace compiler {

void DomainParser::define_namespaces() {
  using ast::node::Namespace;
  using ast::node::PriorityGroup;
  using qi::lit;

  // The rule has no skipper, so a name is one unbroken run of letters, digits and '_'.
  namespace_name_ = +qi::char_("a-zA-Z0-9_");
  using InNamespace = AppendTo<&Namespace::statements>;
  // Namespaces nest through qr_namespace_. Define and on-statements are accepted only at the top
  // level, not here.
  namespace_body_ = *(qr_rule_statement_[InNamespace()] | qr_lexicon_statement_[InNamespace()] |
                      qr_namespace_[InNamespace()] | qr_priority_group_[InNamespace()] |
                      decorator_[InNamespace()]) > lit('}');
  namespace_block_ = nested("{", namespace_body_);
  qr_namespace_ = lit("namespace") > namespace_name_[SetField<&Namespace::name>()] >
                  namespace_block_[TakeField<&Namespace::statements>()];

  using InChain = AppendTo<&PriorityGroup::statements>;
  // A chain takes only rules and decorators. It is not wrapped in nested, so its square brackets
  // add no nesting level, unlike a namespace's braces.
  qr_priority_group_ = lit("chain") > lit('[') >
                       *(qr_rule_statement_[InChain()] | decorator_[InChain()]) > lit(']');
}

}  // namespace compiler
}  // namespace qor
