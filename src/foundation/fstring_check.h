// The check of formatted attribute values (f-strings) such as
// f"{capture.text} in {rule.x}": each brace section names a variable of the
// match, optionally followed by attribute, call and index steps. The
// compiler refuses templates that fail it, and the runtime evaluates a
// formatted value only when it passes.

#ifndef ZENTAK_FOUNDATION_FSTRING_CHECK_H_
#define ZENTAK_FOUNDATION_FSTRING_CHECK_H_

#include <string>
#include <string_view>

namespace qor {
namespace compiler {

// The number of single-brace sections of `text` ("{...}" not inside "{{" or
// "}}" and without braces inside) when every one is a valid variable
// reference free of forbidden words; 0 when there is none; -2 at the first
// section that is not a variable reference; -1 at the first that holds a
// forbidden word (import, open, eval, __, ... also inside longer words).
int check_fstring_pattern(std::string const& text);

// Whether `head` names a variable of the match: capture, rule, this,
// sentence, normalize, camelize or initial_caps.
bool is_fstring_variable_head(std::string_view head);

// Whether one section, braces included, is a variable reference: a head
// (capture, rule, this, sentence, normalize, camelize, initial_caps)
// followed by one of ".", "(" or "[", then names ([a-zA-Z0-9_]+) joined by
// ".", each optionally followed by a call "(...)" or an index "[...]",
// whose contents are not examined. A head followed by nothing but its
// separator counts.
bool check_fstring_variable(std::string const& section);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_FSTRING_CHECK_H_
