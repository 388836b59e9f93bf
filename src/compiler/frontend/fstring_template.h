// The parser's check of a formatted attribute value (f"..." or f"""...""")
// as written: its brace sections must name a variable of the match, braces
// that are text must be doubled, and every section must then pass
// check_fstring_pattern (fstring_check.h). A refused value is reported,
// unless the compilation already holds an error, with the message followed
// by the value's first line, at the value's first character
// (invalid_statement).

#ifndef ZENTAK_COMPILER_FRONTEND_FSTRING_TEMPLATE_H_
#define ZENTAK_COMPILER_FRONTEND_FSTRING_TEMPLATE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "compiler/frontend/source_position.h"
#include "foundation/fstring_check.h"

namespace qor {
namespace compiler {
namespace parser {
namespace action {

// Walks the raw text of `range` (the f and the quotes included). `Range` is a
// range of source positions that converts to SourceRange.
template <class Range>
bool check_formated_attributes_template(Range const& range) {
  std::string const text(range.begin(), range.end());
  auto const refuse = [&range](char const* message) {
    return invalid_statement(SourceRange(range.begin(), range.end()), message);
  };
  char const* const kMissingVariable = "Invalid fstring, missing variable ex: f\"{capture}.\"";
  bool variable_seen = false;
  bool variable_open = false;
  bool variable_closed = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char const c = text[i];
    if (c != '{' && c != '}') continue;
    if (i + 1 < text.size() && text[i + 1] == c) {
      ++i;  // a doubled brace is text
      continue;
    }
    if (c == '}') {
      if (!variable_open) {
        return refuse("Invalid fstring, missing '}' bracket of needs to be escaped as '}}'. ");
      }
      variable_open = false;
      variable_closed = true;
      continue;
    }
    if (variable_open) {
      return refuse("Open '{' inside variable is not allowed and needs to be escaped as '{{' . ");
    }
    // The head runs to the first separator anywhere after the brace, so a
    // section without one takes in the rest of the text and is refused.
    std::size_t const separator = text.find_first_of(".([", i + 1);
    std::string_view const head = std::string_view(text).substr(
        i + 1, separator == std::string::npos ? std::string::npos : separator - (i + 1));
    if (!is_fstring_variable_head(head)) {
      return refuse(variable_seen ? kMissingVariable
                                  : "Valid variables in fstring are (capture, rule, self, this) ");
    }
    variable_seen = true;
    variable_open = true;
    ++i;  // on after the head's first byte
  }
  if (!variable_seen) {
    return refuse(
        "Invalid fstring, no capture section in value, missing '{...}' section to be resolved. ");
  }
  if (variable_open || !variable_closed) return refuse(kMissingVariable);
  switch (check_fstring_pattern(text)) {
    case -2:
      return refuse("Invalid fstring, invalid keywords:");
    case -1:
      return refuse("Invalid fstring, has invalid keyword:");
    case 0:
      return refuse("Invalid fstring, No variables found: ");
    default:
      return true;
  }
}

// The action of the formatted-string grammar: the template check of the
// value written in `range`.
bool check_formated_attributes_fn(SourceRange const& range);

}  // namespace action
}  // namespace parser
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_FSTRING_TEMPLATE_H_
