#include "compiler/builder/build_domain.h"

#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/diagnostics.h"
#include "compiler/frontend/grammar_context.h"
#include "compiler/frontend/results.h"

namespace qor {
namespace compiler {
namespace {

// Binds a blackboard to the calling thread for one compilation and gives
// the thread its earlier one back afterwards.
class BoundBlackboard {
 public:
  BoundBlackboard() : previous_(get_ctx().blackboard) { get_ctx().set_blackboard(&blackboard_); }
  ~BoundBlackboard() { get_ctx().set_blackboard(previous_); }

  BoundBlackboard(BoundBlackboard const&) = delete;
  BoundBlackboard& operator=(BoundBlackboard const&) = delete;

  Blackboard const& blackboard() const { return blackboard_; }

 private:
  Blackboard blackboard_;
  Blackboard* previous_;
};

}  // namespace

char const* build_domain(std::string const& /*options*/) {
  BoundBlackboard bound;
  application_error("Building a domain from sources is not available yet.");
  return results::to_string(bound.blackboard());
}

}  // namespace compiler
}  // namespace qor
