// Rule functions: a rule may produce a call concept whose URI names a
// function, a built-in ("zek::push_att") or a plugin function
// ("::plugin::module::function"). Once concept insertion has placed a call
// concept and resolved its attributes (the function's arguments), it hands
// the call's context to apply_function, which runs the function at once or
// queues it on the document; apply_delayed_functions runs the queue in
// concept order.

#ifndef ZENTAK_MATCHING_RULE_FUNCTIONS_H_
#define ZENTAK_MATCHING_RULE_FUNCTIONS_H_

#include <map>
#include <string>

#include "document/context.h"
#include "document/rule_function.h"

namespace qor {

class Blackboard;
class Concept;

// When a built-in runs: at once, inside apply_function, or queued on the
// document's delayed functions.
enum execution_time : int {
  kAtOnce = 0,
  kDelayed = 1,
};

struct BuiltinFunction {
  execution_time when;
  RuleFunction body;
};

// Built-in functions by exact name.
using BuiltinFunctionTable = std::map<std::string, BuiltinFunction>;

// The process-wide table of the 11 built-in functions, read-only once
// built, with their execution times:
//   at once   zek::filter, zek::delete, zek::rewrite, zek::set_document_date,
//             zek::set_memento, zek::has_memento
//   queued    zek::anaphora, zek::push_att, zek::inherit, zek::resolve_date,
//             zek::set_metadata
BuiltinFunctionTable const& builtin_functions();

// Runs or queues the call that context.name names, looked up in `table`:
//   - a name of the table runs at once or is queued, as its entry says;
//   - any other name beginning with "zek::filter" (the numbered filter
//     concepts of insertion) runs the table's "zek::filter" at once;
//   - a name beginning with "::" queues a plugin call;
//   - any other name does nothing.
// Queued calls keep a copy of the context. Exceptions of a body run at once
// pass through.
void apply_function(BuiltinFunctionTable const& table, Blackboard& blackboard,
                    runtime::Context const& context);
// The same over builtin_functions().
void apply_function(Blackboard& blackboard, runtime::Context const& context);

// Runs the document's queue of delayed calls and empties it. The calls run
// sorted by their concepts (operator< below; calls on equal spans in the
// order they were queued; a call without a concept first). Calls queued while
// the queue runs are not run and are dropped with it. When a call throws, the
// queue is emptied, the calls not run yet included, and the exception
// propagates.
void apply_delayed_functions(Blackboard& blackboard);

// Text order of concepts: by begin offset, then end offset (both as signed
// 32-bit values).
bool operator<(Concept const& a, Concept const& b);

}  // namespace qor

#endif  // ZENTAK_MATCHING_RULE_FUNCTIONS_H_
