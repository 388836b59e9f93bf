/*
 * Walks the direct elements of one round-bracket group and files a compile error at the first
 * operator whose kind differs from the first kind seen.
 */
#include "compiler/frontend/group_operators.h"

#include "compiler/frontend/diagnostics.h"

namespace qor {
namespace compiler {

bool check_group_operators(ast::node::RuleElements const& elements, SourceRange const& where) {
  using ast::node::RuleOperator;
  // none means no kind is set yet; e.g. in "a .. b | c" the kind of ".." is taken and the check
  // fails at "|".
  RuleOperator::Type first = RuleOperator::none;
  for (ast::node::RuleElement const& element : elements) {
    auto const* const op = boost::get<RuleOperator>(&element);
    if (op == nullptr || op->type == RuleOperator::none) continue;
    if (first == RuleOperator::none) {
      first = op->type;
    } else if (op->type != first) {
      auto const [line, column] = get_location(where);
      compiler_error("Cannot mix operators in a group '()'", line, column, "", 0);
      return false;
    }
  }
  return true;
}

}  // namespace compiler
}  // namespace qor
