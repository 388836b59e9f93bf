/*
 * Builds the JSON result text of a compilation from a diagnostics store and counts its error
 * records. count_errors and has_errors read the store of the blackboard bound to the calling
 * thread's grammar context. format_results and to_string take the store or blackboard explicitly.
 * to_string keeps the serialised text in a thread-local buffer, so the returned pointer stays
 * usable after the call.
 */
#include "compiler/frontend/results.h"

#include <nlohmann/json.hpp>

#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/grammar_context.h"

namespace qor {
namespace compiler {
namespace results {

thread_local std::string api_error_info_buffer;

namespace {

std::uint32_t count_errors(ApiErrorInfo::Sinks const& sinks) {
  std::uint32_t count = 0;
  for (auto const& source : sinks) {
    for (DiagnosticsInfo const& record : source.second) {
      if (record.type == DiagnosticsInfo::error) ++count;
    }
  }
  return count;
}

ApiErrorInfo::Sinks const* bound_sinks() {
  // With no blackboard bound, both public counters treat the store as absent and answer false or
  // 0.
  Blackboard const* const blackboard = gr_ctx.blackboard;
  return blackboard == nullptr ? nullptr : &blackboard->error_info->sinks;
}

}  // namespace

void ApiErrorInfo::reset() {
  // Clearing the buffer invalidates any pointer that an earlier to_string on this thread returned.
  api_error_info_buffer.clear();
  sinks.clear();
}

bool has_errors() {
  ApiErrorInfo::Sinks const* const sinks = bound_sinks();
  return sinks != nullptr && count_errors(*sinks) != 0;
}

std::uint32_t count_errors() {
  ApiErrorInfo::Sinks const* const sinks = bound_sinks();
  return sinks == nullptr ? 0 : count_errors(*sinks);
}

nlohmann::json format_results(ApiErrorInfo::Sinks const& sinks) {
  // nlohmann::json's default object keeps its keys sorted. This gives the byte order of keys that
  // the result form requires, both here and for the record members.
  nlohmann::json result = nlohmann::json::object();
  for (auto const& source : sinks) {
    nlohmann::json records = nlohmann::json::array();
    for (DiagnosticsInfo const& record : source.second) {
      nlohmann::json item = nlohmann::json::object();
      if (record.code != 0) item["code"] = record.code;
      if (record.line != -1) {
        item["column"] = record.column;
        item["line"] = record.line;
      }
      item["msg"] = record.message;
      item["type"] = diagnostic_type_to_string(record);
      records.push_back(std::move(item));
    }
    result[source.first] = std::move(records);
  }
  return result;
}

char const* to_string(Blackboard const& blackboard) {
  ApiErrorInfo::Sinks const& sinks = blackboard.error_info->sinks;
  nlohmann::json result = nlohmann::json::object();
  // True only when no record of any source has type error; warnings alone still give true.
  result["return"] = count_errors(sinks) == 0;
  result["sink"] = format_results(sinks);
  // Serialised before the buffer is touched, so that a failure keeps the
  // previous text.
  std::string text = result.dump();
  api_error_info_buffer = std::move(text);
  return api_error_info_buffer.c_str();
}

}  // namespace results
}  // namespace compiler
}  // namespace qor
