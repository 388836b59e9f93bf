#include "matching/rule_functions.h"

#include "document/blackboard.h"
#include "engine/plugin_calls.h"
#include "foundation/string_utils.h"

namespace qor {

BuiltinFunctionTable const& builtin_functions() {
  static BuiltinFunctionTable const table;
  return table;
}

bool is_function(std::string const& name) {
  return string::starts_with(name, "zek::") || string::starts_with(name, "::");
}

void apply_function(BuiltinFunctionTable const& table, Blackboard& blackboard,
                    runtime::Context const& context) {
  auto const builtin = table.find(context.name);
  if (builtin != table.end()) {
    if (builtin->second.when == kAtOnce) {
      builtin->second.body(context);
    } else {
      blackboard.delayed_functions.emplace_back(builtin->second.body, context);
    }
    return;
  }
  if (string::starts_with(context.name, "zek::filter")) {
    auto const filter = table.find("zek::filter");
    if (filter != table.end()) filter->second.body(context);
    return;
  }
  if (string::starts_with(context.name, "::")) {
    blackboard.delayed_functions.emplace_back(plugins::PluginHandler(), context);
  }
}

void apply_function(Blackboard& blackboard, runtime::Context const& context) {
  apply_function(builtin_functions(), blackboard, context);
}

}  // namespace qor
