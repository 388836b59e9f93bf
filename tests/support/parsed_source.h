// One rule source parsed with parse_zentak_source on a fresh blackboard set
// up as the build driver sets it (every diagnostic code kept, plugin calls
// allowed), with the thread unbound afterwards. The text must outlive the
// tree's locations.
//
//   auto const parsed = zentak_test::parse_source(text);
//   EXPECT_EQ(parsed.errors(), (std::vector<std::string>{"Missing ';' ..."}));

#ifndef ZENTAK_TESTS_SUPPORT_PARSED_SOURCE_H_
#define ZENTAK_TESTS_SUPPORT_PARSED_SOURCE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/diagnostics.h"
#include "compiler/frontend/grammar_context.h"
#include "compiler/frontend/parse_entry.h"

namespace zentak_test {

struct ParsedSource {
  std::shared_ptr<qor::compiler::Blackboard> blackboard;
  qor::compiler::SourceParseResult result;
  // The records filed under the source's name.
  std::vector<qor::compiler::DiagnosticsInfo> records;

  // The messages of the error records, in filing order.
  std::vector<std::string> errors() const {
    std::vector<std::string> messages;
    for (auto const& record : records) {
      if (record.type == qor::compiler::DiagnosticsInfo::error) messages.push_back(record.message);
    }
    return messages;
  }
};

inline std::shared_ptr<qor::compiler::Blackboard> build_blackboard(std::string const& name) {
  auto blackboard = std::make_shared<qor::compiler::Blackboard>();
  blackboard->code_mask = ~std::uint64_t{0};
  blackboard->plugin_calls_disabled = false;
  blackboard->set_source_filename(name);
  return blackboard;
}

inline ParsedSource parse_source(std::string const& text, std::string const& name = "a.zek") {
  ParsedSource parsed;
  parsed.blackboard = build_blackboard(name);
  struct Unbind {
    ~Unbind() { qor::compiler::get_ctx().set_blackboard(nullptr); }
  } const unbind;
  parsed.result = qor::compiler::parse_zentak_source(*parsed.blackboard, text, name, nullptr);
  auto const& sinks = parsed.blackboard->error_info->sinks;
  if (auto const found = sinks.find(name); found != sinks.end()) parsed.records = found->second;
  return parsed;
}

// A parsed source that keeps its text alive as long as its tree.
struct KeptSource {
  explicit KeptSource(std::string source, std::string const& name = "a.zek")
      : text(std::move(source)), parsed(parse_source(text, name)) {}

  qor::compiler::ast::node::Root const& root() const { return parsed.result.root; }

  std::string const text;
  ParsedSource const parsed;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_PARSED_SOURCE_H_
