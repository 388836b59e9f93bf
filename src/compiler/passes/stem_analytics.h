// The stem analytics of the build walk: the stems that lexicons and rules
// name, checked with the language analyzer before the builder sees them.
//
// The walk calls it for every source between the normalisation of the
// lexicon entries (input_stream::visit) and their application
// (input_stream::apply), so that normalised-stem entries are checked both
// as written and normalised. What is checked and what is filed:
// stem_checker_visitor.h and lexicon_checker.h.

#ifndef ZENTAK_COMPILER_PASSES_STEM_ANALYTICS_H_
#define ZENTAK_COMPILER_PASSES_STEM_ANALYTICS_H_

#include "compiler/frontend/ast.h"

namespace qor {
namespace compiler {

class Blackboard;

namespace analytics {

// Checks the lexicon entries and rule-token stems of `root`, filing the
// findings; does nothing when `blackboard` has no analyzer (no compile
// option "language"). `blackboard` is the one bound to the calling thread.
// Failures of an analysis are thrown on.
void visit(Blackboard& blackboard, ast::node::Root& root);

}  // namespace analytics
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_PASSES_STEM_ANALYTICS_H_
