/*
 * Treats names beginning "zek::" or "::" as function calls.
 */
#include "document/rule_function.h"

#include "foundation/string_utils.h"

namespace qor {

bool is_function(std::string const& name) {
  return string::starts_with(name, "zek::") || string::starts_with(name, "::");
}

}  // namespace qor
