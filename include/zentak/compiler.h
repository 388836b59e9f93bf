/*
 * Showing the result of a domain compilation to a person.
 *
 * A compilation answers with JSON text: {"return": <bool>, "sink":
 * {<source>: [<diagnostic>, ...], ...}}, each diagnostic an object with
 * "msg", "type" ("error", "warning", "note" or "error_marker") and, when it
 * has a position, "line" and "column".
 */

#ifndef ZENTAK_COMPILER_H_
#define ZENTAK_COMPILER_H_

#include <ostream>

#include "zentak/api.h"

namespace zentak {
namespace compiler {

/*
 * Writes the diagnostics of a failed compilation `result` to `out`, one line
 * each: "<source>:<line>:<column>:<type> <msg>" with line, column and type
 * as JSON writes them (the type in double quotes), or "<source>:<msg>" for a
 * diagnostic without a line. With `marker`, an "error_marker" diagnostic is
 * written as its message alone, indented by the width of the source name
 * plus ten blanks. Returns 0, writing nothing, when "return" is true, and -1
 * otherwise, also for a null `result`. Text that is not a JSON object, a
 * "return" that is no boolean, and diagnostics that are not objects with
 * text "type" and "msg" raise the JSON library's errors; lines written
 * before stay written.
 */
ZENTAK_EXPORT int display_return_message(char const* result, std::ostream& out, bool marker);

}  // namespace compiler
}  // namespace zentak

#endif /* ZENTAK_COMPILER_H_ */
