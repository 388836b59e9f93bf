// The diagnostics filed on a bound blackboard, one line each, as
// "type line,column code message", and the error messages of a record list.

#ifndef ZENTAK_TESTS_SUPPORT_DIAGNOSTIC_LINES_H_
#define ZENTAK_TESTS_SUPPORT_DIAGNOSTIC_LINES_H_

#include <string>
#include <vector>

#include "compiler/frontend/diagnostics.h"
#include "support/compiler_blackboard.h"

namespace zentak_test {

inline std::vector<std::string> diagnostic_lines(BoundBlackboard const& bound) {
  std::vector<std::string> result;
  for (auto const& [source, records] : bound->error_info->sinks) {
    for (auto const& record : records) {
      result.push_back(std::to_string(static_cast<int>(record.type)) + " " +
                       std::to_string(record.line) + "," + std::to_string(record.column) + " " +
                       std::to_string(record.code) + " " + record.message);
    }
  }
  return result;
}

// The messages of the error records among `records`, in their order.
inline std::vector<std::string> error_messages(
    std::vector<qor::compiler::DiagnosticsInfo> const& records) {
  std::vector<std::string> result;
  for (auto const& record : records) {
    if (record.type == qor::compiler::DiagnosticsInfo::error) result.push_back(record.message);
  }
  return result;
}

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_DIAGNOSTIC_LINES_H_
