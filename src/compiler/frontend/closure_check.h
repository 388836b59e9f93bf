// Parser actions that check the numbers of closures ("{1,3}") and of the
// length item of tokens ("length(2,)"). A bad number is filed as an error and
// then ends the parse of the source through ParseException.

#ifndef ZENTAK_COMPILER_FRONTEND_CLOSURE_CHECK_H_
#define ZENTAK_COMPILER_FRONTEND_CLOSURE_CHECK_H_

#include <string>
#include <vector>

#include "compiler/frontend/parse_exception.h"
#include "compiler/frontend/source_position.h"

namespace qor {
namespace compiler {
namespace parser {
namespace action {

// Trims blank bytes from both ends of `closure` in place; returns a copy.
std::string check_closure_value(std::string& closure);

// Checks the closure written in `range`. Always true.
bool check_closure_value_location(SourceRange const& range);

// Checks the "length(...)" item written in `range`, whose two-number form
// needs a minimum of at least 1. The answer of check_range.
bool check_length_closure_value_location(SourceRange const& range);

// Checks one count, or a minimum and an optional maximum. Numbers that do
// not read as int, a negative (or, without `allow_zero`, zero) minimum and a
// minimum above the maximum are filed, quoting `text`, at the line and column
// of `range` and raise ParseException. Any other number of pieces is filed and
// answers false.
bool check_range(std::vector<std::string> const& bounds, std::string const& text,
                 SourceRange const& range, bool allow_zero);

}  // namespace action
}  // namespace parser
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_CLOSURE_CHECK_H_
