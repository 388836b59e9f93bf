#include "compiler/frontend/fstring_template.h"

namespace qor {
namespace compiler {
namespace parser {
namespace action {

bool check_formated_attributes_fn(SourceRange const& range) {
  SourceRange const copy = range;
  return check_formated_attributes_template(copy);
}

}  // namespace action
}  // namespace parser
}  // namespace compiler
}  // namespace qor
