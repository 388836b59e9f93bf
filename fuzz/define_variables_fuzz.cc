// Define variables: the first line of the input is a variable table,
// "name=value" pairs joined by ";", each entered through the define handler
// in order; the rest is a text resolved against the table. Entered values
// hold no line breaks and no trailing white space, no resolution grows a
// text beyond the size limit, and a resolution fails exactly when it filed
// an error. A name defined twice is refused with qor::Exception, and the
// following pairs are still entered.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/grammar_context.h"
#include "compiler/frontend/results.h"
#include "compiler/passes/define_variables.h"
#include "foundation/exception.h"
#include "fuzz/fuzz_input.h"

namespace {

bool ends_blank(std::string const& value) {
  if (value.empty()) return false;
  auto const last = static_cast<unsigned char>(value.back());
  return last == ' ' || last <= 0x0D;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view const input = zentak_fuzz::as_text(data, size);
  std::size_t const line_end = std::min(input.find('\n'), input.size());
  std::string_view const definitions = input.substr(0, line_end);
  std::string const text(input.substr(std::min(line_end + 1, input.size())));

  auto const blackboard = std::make_shared<qor::compiler::Blackboard>();
  blackboard->set_source_filename("fuzz.zek");
  qor::compiler::get_ctx().set_blackboard(blackboard.get());
  struct Unbind {
    ~Unbind() { qor::compiler::get_ctx().set_blackboard(nullptr); }
  } const unbind;

  qor::compiler::VariableTable table;
  std::string const filename = "fuzz.zek";
  qor::compiler::CollectVariables handler(table, filename);
  std::size_t begin = 0;
  while (begin <= definitions.size()) {
    std::size_t const end = std::min(definitions.find(';', begin), definitions.size());
    std::string_view const pair = definitions.substr(begin, end - begin);
    std::size_t const equals = std::min(pair.find('='), pair.size());
    qor::compiler::ast::node::Variable variable;
    variable.name = std::string(pair.substr(0, equals));
    variable.value = std::string(pair.substr(std::min(equals + 1, pair.size())));
    zentak_fuzz::refused_or_done([&] { handler(variable); });
    begin = end + 1;
  }
  for (auto const& [name, definition] : table) {
    zentak_fuzz::require(definition.value.find_first_of("\r\n") == std::string::npos,
                         "entered values hold no line breaks");
    zentak_fuzz::require(!ends_blank(definition.value), "entered values end in no blank");
    zentak_fuzz::require(definition.length == definition.value.size(), "the length is the value's");
    zentak_fuzz::require(definition.value.size() <= qor::compiler::kMaxResolvedTextSize,
                         "entered values stay within the limit");
  }

  blackboard->error_info->reset();
  auto const resolved = qor::compiler::resolve_variables(text, table);
  zentak_fuzz::require(resolved.complete != qor::compiler::results::has_errors(),
                       "a resolution fails exactly when it files an error");
  zentak_fuzz::require(
      resolved.text.size() <= std::max(text.size(), qor::compiler::kMaxResolvedTextSize),
      "a resolution grows no text beyond the limit");
  zentak_fuzz::require(resolved.count != 0 || resolved.text.empty(),
                       "a text without references resolves to nothing");
  return 0;
}
