/*
 * Fills formatted attribute values through a plugin call and drops the values that stay empty.
 * resolve_attributes walks the list and asks resolve_attribute for each unresolved template. It
 * turns each failure into an invalid marker, then erases the markers in a second pass.
 */
#include "domain/formatted_attributes.h"

#include <vector>

#include "document/blackboard.h"
#include "document/plugin_calls.h"
#include "foundation/fstring_check.h"

namespace qor {

std::string resolve_attribute(Blackboard& blackboard, std::string const& pattern,
                              runtime::Context const& context) {
  // A pattern that the check scores at zero or below never reaches the plugin.
  if (compiler::check_fstring_pattern(pattern) <= 0) return std::string();
  plugins::set_match_context(context);
  std::vector<zentak::plugins::DataObject> const arguments = {{1, pattern.c_str()}};
  return plugins::trigger(
      blackboard, blackboard.analyzer_guard->analyzer->resolve_formated_attribute_function(),
      arguments);
}

void resolve_attributes(Blackboard& blackboard, Attributes& list, runtime::Context const& context) {
  bool invalid = false;
  for (auto& pair : list) {
    auto* formatted = boost::any_cast<AttributeFormatValue>(&pair.second);
    // Values that already have text keep it, so a repeated call does not run the plugin again.
    if (formatted == nullptr || !formatted->resolved.empty()) continue;
    if (blackboard.allow_plugins())
      formatted->resolved = resolve_attribute(blackboard, formatted->pattern, context);
    // When plugins are disallowed the text stays empty, so the value becomes invalid.
    if (formatted->resolved.empty()) {
      pair.second = AttributeFormatInvalidValue();
      invalid = true;
    }
  }
  // Markers left by an earlier call are erased only when this call invalidates at least one value.
  if (!invalid) return;
  for (auto pair = list.begin(); pair != list.end();) {
    pair = boost::any_cast<AttributeFormatInvalidValue>(&pair->second) != nullptr ? list.erase(pair)
                                                                                  : pair + 1;
  }
}

}  // namespace qor
