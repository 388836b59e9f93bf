/*
 * Runs the stem checks on one parsed source by walking its tree with a StemCheckerVisitor, and
 * only when the blackboard has an analyzer.
 */
#include "compiler/passes/stem_analytics.h"

#include "compiler/frontend/blackboard.h"
#include "compiler/passes/stem_checker_visitor.h"

namespace qor {
namespace compiler {
namespace analytics {

void visit(Blackboard& blackboard, ast::node::Root& root) {
  if (!blackboard.analyzer) return;
  StemCheckerVisitor state(blackboard);
  ast::Visitor<StemCheckerVisitor>(state).walk(root);
}

}  // namespace analytics
}  // namespace compiler
}  // namespace qor
