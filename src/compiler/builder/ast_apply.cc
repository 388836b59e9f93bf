/*
 * Applies one parsed source to the result store by visiting each root statement in source order.
 * Namespaces and priority groups recurse through walk, with a push and pop or a set and clear on
 * the store around them, so the statements inside are stored under that namespace or group. Rules
 * are prepared on a copy before they are stored. Lexicons and "on" definitions go straight to the
 * store, and the remaining statement kinds are ignored.
 */
#include "compiler/builder/ast_apply.h"

#include <boost/variant/apply_visitor.hpp>

#include "compiler/builder/multi_tokens.h"
#include "compiler/builder/result_store.h"
#include "compiler/builder/rule_ids.h"
#include "compiler/frontend/rename_capture_groups.h"

namespace qor {
namespace compiler {
namespace ast {

void ASTVisitor::operator()(node::Lexicon const& lexicon) const { store_.add_lexicon(lexicon); }

void ASTVisitor::operator()(node::AnnotationDefinition const& definition) const {
  store_.add_concept_definition(definition);
}

void ASTVisitor::operator()(node::Rule const& rule) const {
  // The copy keeps the shared tree read-only. The steps run on the copy in this order, and ids are
  // collected into the store before they are written into the rule.
  node::Rule prepared = rule;
  rename_capture_groups(prepared);
  compiler::detail::expand_multi_tokens(prepared);
  collect_ids(store_, prepared);
  assign_ids(store_, prepared);
  store_.add_rule(prepared);
}

void ASTVisitor::operator()(node::Namespace const& name_space) const {
  store_.push_namespace(name_space.name);
  walk(name_space.statements);
  store_.pop_namespace();
}

void ASTVisitor::operator()(node::PriorityGroup const& group) const {
  store_.set_group_id();
  walk(group.statements);
  store_.clear_group_id();
}

void ASTVisitor::operator()(node::Instance const& /*instance*/) const {}
void ASTVisitor::operator()(node::Variable const& /*variable*/) const {}
void ASTVisitor::operator()(node::StatementDecorator const& /*decorator*/) const {}

void ASTVisitor::walk(node::Statements const& statements) const {
  // apply_visitor sends each variant statement to the matching operator(), so every statement kind
  // needs an overload in ASTVisitor.
  for (node::Statement const& statement : statements) boost::apply_visitor(*this, statement);
}

void apply(node::Root const& root, ResultStore& store) { ASTVisitor(store).walk(root.statements); }

}  // namespace ast
}  // namespace compiler
}  // namespace qor
