// The statement walk of one parsed source through the result store, in
// source order:
//
//   rule        a copy is prepared (capture names, multi-word tokens split,
//               ids registered and written in) and stored with add_rule
//   namespace   push_namespace, its statements, pop_namespace
//   chain       set_group_id, its statements, clear_group_id
//   lexicon     add_lexicon
//   "on" statement
//               add_concept_definition
//   others      (instances, variables, decorators) nothing
//
// The tree handed in stays as it is: consumers receive it read-only.

#ifndef ZENTAK_COMPILER_BUILDER_AST_APPLY_H_
#define ZENTAK_COMPILER_BUILDER_AST_APPLY_H_

#include <boost/variant/static_visitor.hpp>

#include "compiler/frontend/ast.h"

namespace qor {
namespace compiler {

class ResultStore;

namespace ast {

class ASTVisitor : public boost::static_visitor<void> {
 public:
  explicit ASTVisitor(ResultStore& store) : store_(store) {}

  void operator()(node::Lexicon const& lexicon) const;
  void operator()(node::Rule const& rule) const;
  void operator()(node::Namespace const& name_space) const;
  void operator()(node::Instance const& instance) const;
  void operator()(node::PriorityGroup const& group) const;
  void operator()(node::Variable const& variable) const;
  void operator()(node::AnnotationDefinition const& definition) const;
  void operator()(node::StatementDecorator const& decorator) const;

  // Each statement in order.
  void walk(node::Statements const& statements) const;

 private:

  ResultStore& store_;
};

// Walks the statements of `root` with an ASTVisitor over `store`.
void apply(node::Root const& root, ResultStore& store);

}  // namespace ast
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_AST_APPLY_H_
