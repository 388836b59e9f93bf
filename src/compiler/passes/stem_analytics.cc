#include "compiler/passes/stem_analytics.h"

namespace qor {
namespace compiler {
namespace analytics {

void visit(Blackboard& /*blackboard*/, ast::node::Root& /*root*/) {}

}  // namespace analytics
}  // namespace compiler
}  // namespace qor
