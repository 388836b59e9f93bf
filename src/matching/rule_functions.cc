#include "matching/rule_functions.h"

#include <algorithm>
#include <cstdint>

#include "document/annotation.h"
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

void apply_delayed_functions(Blackboard& blackboard) {
  auto& queue = blackboard.delayed_functions;
  if (queue.size() > 1) {
    std::sort(queue.begin(), queue.end(), [](auto const& a, auto const& b) {
      Concept const& x = *a.second.concept;
      Concept const& y = *b.second.concept;
      auto const xb = static_cast<std::int32_t>(x.begin_offset);
      auto const yb = static_cast<std::int32_t>(y.begin_offset);
      return xb < yb || (xb == yb && static_cast<std::int32_t>(x.end_offset) <
                                         static_cast<std::int32_t>(y.end_offset));
    });
  }
  std::size_t const count = queue.size();
  for (std::size_t i = 0; i < count; ++i) {
    // A copy: a call may queue more and move the queue.
    auto const entry = queue[i];
    entry.first(entry.second);
  }
  queue.clear();
}

}  // namespace qor
