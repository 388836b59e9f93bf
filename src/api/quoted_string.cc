/*
 * Writes the text JSON-escaped between double quotes, as a JSON string literal.
 */
#include "api/quoted_string.h"

#include "foundation/json_escape.h"

namespace qor {

std::ostream& operator<<(std::ostream& out, encoded_quoted_string const& quoted) {
  return out << '"' << json::escape_string(quoted.text) << '"';
}

}  // namespace qor
