/*
 * Files diagnostics into the blackboard bound to the calling thread's grammar context. The
 * compiler_ functions that take a code first let the mask drop the record and replace invalid
 * UTF-8. They then hand the record to file, which holds one process-wide lock while it echoes the
 * record to the console when asked and appends it to its source's list. When no blackboard is
 * bound, records go to standard error instead. The results functions expose the same store and
 * throw when no blackboard is bound.
 */
#include "compiler/frontend/diagnostics.h"

#include <iostream>
#include <mutex>
#include <utility>

#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/grammar_context.h"
#include "foundation/exception.h"
#include "foundation/utf8.h"

namespace qor {
namespace compiler {

char const kInvalidUtf8Message[] = "Cannot display context, has invalid utf8 characters";

namespace {

// Serialises filing in the whole process: the threads of one build file into
// one store, and their echoed lines must come in the stored order.
std::mutex diagnostics_mutex;

std::string const kApplicationSource = "app";

// Returns the text whole or the fixed message; it never repairs an invalid text in part.
std::string valid_utf8(std::string text) {
  return string::unicode::is_utf8(text) ? text : std::string(kInvalidUtf8Message);
}

// A coded record is kept only when the mask holds all its bits. Without a
// blackboard there is no mask, and the record is written out instead.
bool dropped_by_mask(std::int64_t code) {
  // A record is kept when its code's bits all lie inside the mask. With mask 0x6, code 0x2 is kept
  // and code 0xA is dropped, because its bit 0x8 lies outside the mask.
  Blackboard const* const blackboard = gr_ctx.blackboard;
  return blackboard != nullptr && code != 0 &&
         (static_cast<std::uint64_t>(code) & ~blackboard->code_mask) != 0;
}

// A marker is aligned under the message of the record it belongs to: the
// last non-marker record of its source, printed as "name:line:column:type:".
std::size_t marker_indent(std::string const& source, std::vector<DiagnosticsInfo> const& list,
                          DiagnosticsInfo const& marker) {
  // Walks back from the newest record and passes over markers, so several marker lines stack under
  // one message.
  for (auto record = list.rbegin(); record != list.rend(); ++record) {
    if (record->type == DiagnosticsInfo::error_marker) continue;
    return source.size() + 4 + std::to_string(record->line).size() +
           std::to_string(record->column).size() + diagnostic_type_to_string(*record).size();
  }
  // When the list holds no message record, the marker's own position and the word unknown set the
  // width.
  return source.size() + 4 + std::to_string(marker.line).size() +
         std::to_string(marker.column).size() + std::string("unknown").size();
}

// The console line of a record about to be appended to `list`.
void callback_diagnostics(std::string const& source, std::vector<DiagnosticsInfo> const& list,
                          DiagnosticsInfo const& record) {
  std::ostream& out = std::cout;
  if (record.type == DiagnosticsInfo::error_marker) {
    out << std::string(marker_indent(source, list, record), ' ') << record.message << std::endl;
    return;
  }
  // Application records print no source name, only the leading colon.
  if (source != kApplicationSource) out << source;
  out << ':';
  // A record without a position (line -1) prints neither number.
  if (record.line >= 0) out << record.line << ':' << record.column << ':';
  out << diagnostic_type_to_string(record) << ':';
  if (record.code != 0) out << "(0x" << std::hex << record.code << std::dec << ") ";
  out << record.message << std::endl;
}

void file(std::string const* source, DiagnosticsInfo record) {
  std::lock_guard<std::mutex> const lock(diagnostics_mutex);
  Blackboard* const blackboard = gr_ctx.blackboard;
  if (blackboard == nullptr) {
    std::cerr << record << std::endl;
    return;
  }
  if (source == nullptr) source = &blackboard->source_filename();
  std::vector<DiagnosticsInfo>& list = blackboard->error_info->sinks[*source];
  // The echo comes before the append, so marker_indent sees only the records filed before this
  // one.
  if (blackboard->output_kind == ResultType::console) callback_diagnostics(*source, list, record);
  list.push_back(std::move(record));
}

Blackboard& bound_blackboard() {
  Blackboard* const blackboard = gr_ctx.blackboard;
  if (blackboard == nullptr) {
    throw Exception("[Compiler] No compiler blackboard is bound to this thread");
  }
  return *blackboard;
}

}  // namespace

DiagnosticsInfo::DiagnosticsInfo(MessageType type_in, std::int32_t line_in,
                                 std::int32_t column_in, std::string const& message_in,
                                 std::uint32_t code_in)
    : type(type_in), line(line_in), column(column_in), message(message_in), code(code_in) {}

std::string const& diagnostic_type_to_string(DiagnosticsInfo const& record) {
  // Indexed by the enum's values 0 to 3, which follow this order.
  static std::string const names[] = {"error", "warning", "note", "error_marker"};
  switch (record.type) {
    case DiagnosticsInfo::error:
    case DiagnosticsInfo::warning:
    case DiagnosticsInfo::note:
    case DiagnosticsInfo::error_marker:
      return names[record.type];
  }
  // Reached only for a value outside the enum's four.
  return names[DiagnosticsInfo::note];
}

std::ostream& operator<<(std::ostream& out, DiagnosticsInfo const& record) {
  if (record.line != -1) out << '(' << record.line << ',' << record.column << "): ";
  return out << record.message;
}

namespace results {

ApiErrorInfo::Sinks& sinks() { return bound_blackboard().error_info->sinks; }

std::vector<DiagnosticsInfo>& sink(std::string const& source) { return sinks()[source]; }

}  // namespace results

void compiler_error(std::string message, std::int32_t line, std::int32_t column,
                    std::string const& context, std::int64_t code) {
  if (dropped_by_mask(code)) return;
  message = valid_utf8(std::move(message));
  if (!context.empty()) message += valid_utf8(context);
  // The mask was checked with `code`, but the stored error always has code 0.
  file(nullptr, DiagnosticsInfo(DiagnosticsInfo::error, line, column, message, 0));
}

bool compiler_warning(std::string message, std::int32_t line, std::int32_t column,
                      std::int64_t code) {
  if (dropped_by_mask(code)) return false;
  file(nullptr, DiagnosticsInfo(DiagnosticsInfo::warning, line, column,
                                valid_utf8(std::move(message)), static_cast<std::uint32_t>(code)));
  return true;
}

void compiler_note(std::string message, std::int32_t line, std::int32_t column,
                   std::int64_t code) {
  if (dropped_by_mask(code)) return;
  file(nullptr, DiagnosticsInfo(DiagnosticsInfo::note, line, column,
                                valid_utf8(std::move(message)), 0));
}

void compiler_error_marker(std::string message, std::int32_t line, std::int32_t column) {
  // Skips dropped_by_mask, so a marker is kept even when the error above it was dropped.
  file(nullptr, DiagnosticsInfo(DiagnosticsInfo::error_marker, line, column, message, 0));
}

void compiler_strict_warning(std::string const& message, std::int32_t line, std::int32_t column,
                             std::int64_t code) {
  // In strict mode this files an error with code 0, which the mask cannot drop. Otherwise the
  // warning may be dropped.
  if (get_parser_strict()) {
    compiler_error(message, line, column, "", 0);
  } else {
    compiler_warning(message, line, column, code);
  }
}

void application_error(std::string const& message) {
  // Filed under the fixed source app, not the current one. Line -1 keeps the position out of both
  // the echo and the stream form.
  file(&kApplicationSource, DiagnosticsInfo(DiagnosticsInfo::error, -1, 0, message, 0));
}

void application_warning(std::string const& message) {
  file(&kApplicationSource, DiagnosticsInfo(DiagnosticsInfo::warning, -1, 0, message, 0));
}

void application_note(std::string const& message) {
  file(&kApplicationSource, DiagnosticsInfo(DiagnosticsInfo::note, -1, 0, message, 0));
}

}  // namespace compiler
}  // namespace qor
