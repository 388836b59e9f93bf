// Stream helpers that write a string as a JSON string literal.

#ifndef ZENTAK_FOUNDATION_QUOTED_STRING_H_
#define ZENTAK_FOUNDATION_QUOTED_STRING_H_

#include <ostream>
#include <string>

namespace qor {

// Writes the wrapped text between double quotes, JSON-escaped as
// json::escape_string does, straight into the stream's buffer:
//
//   out << qor::encoded_quoted_string(key) << ':';
//
// Holds a reference: the text must outlive the helper, which is meant to be
// a temporary inside one output expression.
struct encoded_quoted_string {
  explicit encoded_quoted_string(std::string const& text) : text(text) {}
  std::string const& text;
};

std::ostream& operator<<(std::ostream& out, encoded_quoted_string const& quoted);

}  // namespace qor

#endif  // ZENTAK_FOUNDATION_QUOTED_STRING_H_
