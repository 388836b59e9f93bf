// The check that keeps one kind of operator per round-bracket group of a
// rule body: «( a .. b | c )» mixes a sequence and an alternative.

#ifndef ZENTAK_COMPILER_FRONTEND_GROUP_OPERATORS_H_
#define ZENTAK_COMPILER_FRONTEND_GROUP_OPERATORS_H_

#include "compiler/frontend/ast.h"
#include "compiler/frontend/source_position.h"

namespace qor {
namespace compiler {

// Looks at the operators of `elements` only (not into nested groups or
// captures), ignoring those of kind none. At the first whose kind differs
// from the first kind met, files "Cannot mix operators in a group '()'" at
// the start of `where`, the operator just read (the check runs as each one
// is appended), and answers false; otherwise true.
bool check_group_operators(ast::node::RuleElements const& elements, SourceRange const& where);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_GROUP_OPERATORS_H_
