/*
 * Keeps the process-wide map of built-in rule functions, dispatches each call context by name, and
 * runs the queued calls. make_builtin_functions fills the map once for builtin_functions.
 * apply_function either runs a body at once or appends body and context to the blackboard's
 * delayed_functions. apply_delayed_functions swaps that queue out, orders it with runs_before,
 * which uses the concept operator< defined here, and runs it.
 */
#include "matching/rule_functions.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "document/annotation.h"
#include "document/blackboard.h"
#include "document/plugin_calls.h"
#include "entities/anaphora.h"
#include "foundation/string_utils.h"
#include "matching/concept_editing.h"
#include "matching/document_state_functions.h"
#include "matching/token_rewrite.h"

namespace qor {
namespace {

BuiltinFunctionTable make_builtin_functions() {
  return BuiltinFunctionTable{
      {"zek::anaphora", {kDelayed, anaphora::Handler()}},
      {"zek::filter", {kAtOnce, FilterHandler()}},
      {"zek::delete", {kAtOnce, FilterHandler()}},
      {"zek::rewrite", {kAtOnce, RewriteHandler()}},
      {"zek::push_att", {kDelayed, PushAttHandler()}},
      {"zek::inherit", {kDelayed, InheritAttHandler()}},
      {"zek::set_document_date", {kAtOnce, SetDocumentDateAttHandler()}},
      {"zek::resolve_date", {kDelayed, ResolveDateAttHandler()}},
      {"zek::set_memento", {kAtOnce, SetMementoHandler()}},
      {"zek::has_memento", {kAtOnce, HasMementoHandler()}},
      {"zek::set_metadata", {kDelayed, SetMetaDataHandler()}},
  };
}

// Queue order; a context without a concept comes first.
bool runs_before(std::pair<RuleFunction, runtime::Context> const& a,
                 std::pair<RuleFunction, runtime::Context> const& b) {
  Concept const* const x = a.second.concept;
  Concept const* const y = b.second.concept;
  // With exactly one null concept, the null one sorts first; with two, neither precedes the other,
  // so the stable sort keeps their queued order.
  if (x == nullptr || y == nullptr) return x == nullptr && y != nullptr;
  return *x < *y;
}

}  // namespace

BuiltinFunctionTable const& builtin_functions() {
  // A function-local static is initialised once, even when first calls race, and the map is not
  // changed afterwards.
  static BuiltinFunctionTable const table = make_builtin_functions();
  return table;
}

bool operator<(Concept const& a, Concept const& b) {
  auto const a_begin = static_cast<std::int32_t>(a.begin_offset);
  auto const b_begin = static_cast<std::int32_t>(b.begin_offset);
  // Begin offset decides first, then end offset: (3,9) precedes (4,5), and (3,5) precedes (3,9).
  if (a_begin != b_begin) return a_begin < b_begin;
  return static_cast<std::int32_t>(a.end_offset) < static_cast<std::int32_t>(b.end_offset);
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
  // Reached only when the exact lookup failed, so only names that merely begin with "zek::filter"
  // take this path; a table lacking "zek::filter" makes it do nothing.
  if (string::starts_with(context.name, "zek::filter")) {
    auto const filter = table.find("zek::filter");
    if (filter != table.end()) filter->second.body(context);
    return;
  }
  if (string::starts_with(context.name, "::")) {
    // Plugin calls are never run at once; they wait for apply_delayed_functions.
    blackboard.delayed_functions.emplace_back(plugins::PluginHandler(), context);
  }
}

void apply_function(Blackboard& blackboard, runtime::Context const& context) {
  apply_function(builtin_functions(), blackboard, context);
}

void apply_delayed_functions(Blackboard& blackboard) {
  // The batch leaves the queue before it runs: a call may queue further
  // calls, which must neither move the entry being run nor run now.
  std::vector<std::pair<RuleFunction, runtime::Context>> batch;
  batch.swap(blackboard.delayed_functions);
  // Stable sorting keeps queue order among calls on equal spans.
  if (batch.size() > 1) std::stable_sort(batch.begin(), batch.end(), runs_before);
  try {
    for (auto const& [body, context] : batch) body(context);
  } catch (...) {
    // Also drops calls that bodies run before the throw had queued.
    blackboard.delayed_functions.clear();
    throw;
  }
  // Calls queued by the bodies during the run are discarded here and never run.
  blackboard.delayed_functions.clear();
}

}  // namespace qor
