// The stem analytics of the build walk: the stems that lexicons and rules
// name, checked with the language analyzer before the builder sees them.
//
// The checks are not part of the library yet: the walk calls this at its
// place between the normalisation of a source's lexicon entries and their
// application, and it changes and files nothing.

#ifndef ZENTAK_COMPILER_PASSES_STEM_ANALYTICS_H_
#define ZENTAK_COMPILER_PASSES_STEM_ANALYTICS_H_

#include "compiler/frontend/ast.h"

namespace qor {
namespace compiler {

class Blackboard;

namespace analytics {

// `blackboard` is the one bound to the calling thread.
void visit(Blackboard& blackboard, ast::node::Root& root);

}  // namespace analytics
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_PASSES_STEM_ANALYTICS_H_
