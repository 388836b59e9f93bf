// The result text of a compilation: one JSON object telling whether it
// succeeded and listing every diagnostic by source. Clients, the domain
// loader and the rule tests read its bytes, so its form is fixed: compact,
// object members in byte order of their keys, strings escaped as JSON
// requires and otherwise written as their UTF-8 bytes.
//
//   {"return":false,"sink":{"a.zek":[{"column":5,"line":3,"msg":"m","type":"error"}]}}
//
// A diagnostic has "code" only when its code is not 0, and "column" and
// "line" only when its line is not -1.

#ifndef ZENTAK_COMPILER_FRONTEND_RESULTS_H_
#define ZENTAK_COMPILER_FRONTEND_RESULTS_H_

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "compiler/frontend/diagnostics.h"

namespace qor {
namespace compiler {

class Blackboard;

namespace results {

// The last result text written by the calling thread.
extern thread_local std::string api_error_info_buffer;

// Over the store of the blackboard bound to the calling thread (false and 0
// when none is bound): whether it holds a record of type error, and how
// many. Warnings, notes and markers do not count.
bool has_errors();
std::uint32_t count_errors();

// The "sink" object of the result text.
nlohmann::json format_results(ApiErrorInfo::Sinks const& sinks);

// Writes the result text of `blackboard` into the calling thread's buffer
// and returns it; valid until the thread's next to_string or
// ApiErrorInfo::reset. A record that is not valid UTF-8 (only markers and
// application records are filed unchecked) throws the JSON library's type
// error and leaves the buffer as it was.
char const* to_string(Blackboard const& blackboard);

}  // namespace results
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_RESULTS_H_
