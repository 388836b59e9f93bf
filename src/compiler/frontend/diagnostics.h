// Diagnostics of a compilation: the record of one problem, warning or note
// in a source, the per-compilation store of records by source name, and the
// functions through which the whole compiler files them.
//
// Filing goes to the compiler blackboard bound to the calling thread's
// grammar context (grammar_context.h). Records with a nonzero code are bit
// flags: one is kept only when every bit of its code is set in the
// blackboard's `code_mask`; code 0 always passes. Texts that are not valid
// UTF-8 are replaced by kInvalidUtf8Message, so that the result JSON can be
// written. When the blackboard's output kind is console, each kept record is
// also echoed as one line on standard output. One process-wide lock makes the
// echo and the append one step, so several threads of one build may file at
// once and the printed lines follow the stored order.
//
// With no blackboard bound, a filed record is written in its stream form as
// one line to standard error and kept nowhere; there is no mask to apply.

#ifndef ZENTAK_COMPILER_FRONTEND_DIAGNOSTICS_H_
#define ZENTAK_COMPILER_FRONTEND_DIAGNOSTICS_H_

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace qor {
namespace compiler {

extern char const kInvalidUtf8Message[];  // "Cannot display context, has invalid utf8 characters"

struct DiagnosticsInfo {
  enum MessageType : std::int32_t { error = 0, warning = 1, note = 2, error_marker = 3 };

  DiagnosticsInfo(MessageType type, std::int32_t line, std::int32_t column,
                  std::string const& message, std::uint32_t code);

  MessageType type;
  // From 1; -1 for a record without a position.
  std::int32_t line;
  // From 1, in bytes with tab stops every 4; 0 when not known.
  std::int32_t column;
  // UTF-8.
  std::string message;
  // Nonzero only on warnings filed with a code.
  std::uint32_t code;
};

// "error", "warning", "note" or "error_marker"; "note" for any other value.
std::string const& diagnostic_type_to_string(DiagnosticsInfo const& record);

// The message alone when the record has no position (line -1), otherwise
// "(line,column): message". No end of line.
std::ostream& operator<<(std::ostream& out, DiagnosticsInfo const& record);

namespace results {

// The diagnostics of one compilation, owned by its blackboard.
class ApiErrorInfo {
 public:
  using Sinks = std::map<std::string, std::vector<DiagnosticsInfo>>;

  // Empties `sinks` and the calling thread's result text (results.h).
  void reset();

  // Source name to its records in filing order; application-level records
  // under "app".
  Sinks sinks;
};

// The store of the blackboard bound to the calling thread: all of it, or one
// source's records (created empty when missing). Neither locks: read them
// once the filing threads are done. With no blackboard bound they throw
// qor::Exception.
ApiErrorInfo::Sinks& sinks();
std::vector<DiagnosticsInfo>& sink(std::string const& source);

}  // namespace results

// Filing under the current source (the blackboard's source_filename). Only
// warnings keep their code. An error's non-empty `context` (checked for
// UTF-8 on its own) is appended to the message with nothing between them.
void compiler_error(std::string message, std::int32_t line, std::int32_t column,
                    std::string const& context, std::int64_t code);
// False when the code mask dropped the record, true otherwise.
bool compiler_warning(std::string message, std::int32_t line, std::int32_t column,
                      std::int64_t code);
void compiler_note(std::string message, std::int32_t line, std::int32_t column,
                   std::int64_t code);

// A line of context under an error (a source excerpt, a caret line). Never
// masked nor checked: the text must be valid UTF-8.
void compiler_error_marker(std::string message, std::int32_t line, std::int32_t column);

// An error with code 0 on a strict blackboard, otherwise a warning with
// `code`.
void compiler_strict_warning(std::string const& message, std::int32_t line, std::int32_t column,
                             std::int64_t code);

// Problems of the compilation rather than of a source: filed under "app"
// with line -1 and column 0, unmasked and unchecked.
void application_error(std::string const& message);
void application_warning(std::string const& message);
void application_note(std::string const& message);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_DIAGNOSTICS_H_
