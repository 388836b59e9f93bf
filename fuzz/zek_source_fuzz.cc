// Rule sources: every UTF-8 text parses on a fresh blackboard into a tree and
// diagnostics whose result text is JSON, and through the define scan, in
// bounded time and stack. The only exceptions allowed out of a parse are
// those of code-point escapes that cannot be decoded or encoded (the
// cleaner's qor::Exception, the UTF-8 encoder's invalid code point).
// Input that is not UTF-8 is skipped: the build driver reads sources as
// UTF-8.

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#include <utf8cpp/utf8.h>

#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/define_scan.h"
#include "compiler/frontend/grammar_context.h"
#include "compiler/frontend/parse_entry.h"
#include "compiler/frontend/results.h"
#include "foundation/exception.h"
#include "fuzz/fuzz_input.h"

namespace {

// Only code-point escapes may end a parse with an exception.
template <class Parse>
void parse_allowing_escape_errors(Parse&& parse) {
  try {
    parse();
  } catch (qor::Exception const&) {
  } catch (utf8::invalid_code_point const&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string const text(zentak_fuzz::as_text(data, size));
  if (!utf8::is_valid(text.begin(), text.end())) return 0;

  auto const blackboard = std::make_shared<qor::compiler::Blackboard>();
  blackboard->code_mask = ~std::uint64_t{0};
  blackboard->plugin_calls_disabled = false;
  blackboard->set_source_filename("fuzz.zek");
  struct Unbind {
    ~Unbind() { qor::compiler::get_ctx().set_blackboard(nullptr); }
  } const unbind;

  parse_allowing_escape_errors([&] {
    qor::compiler::parse_zentak_source(*blackboard, text, "fuzz.zek", nullptr);
  });
  std::string const result = qor::compiler::results::to_string(*blackboard);
  nlohmann::json const parsed = nlohmann::json::parse(result, nullptr, false);
  zentak_fuzz::require(!parsed.is_discarded(), "the result text is JSON");
  zentak_fuzz::require(parsed["return"].is_boolean(), "the result text has a verdict");

  parse_allowing_escape_errors(
      [&] { qor::compiler::parse_variable_data(*blackboard, text, "fuzz.zek"); });
  return 0;
}
