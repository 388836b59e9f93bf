// Define variables: a define statement names a piece of text once, and a
// reference "${name}" in any source of the build stands for it. References
// are replaced on the raw source text, before the grammar sees it.
//
//   collect_variables(blackboard, blackboard.inputs, blackboard.variables);
//   ...                                  // for each source to parse:
//   std::optional<WrittenSource> written;
//   if (!substitute_variables(text, blackboard.variables, &written)) stop;
//   parse_zentak_source(blackboard, text, ..., written ? &*written : nullptr);
//
// Collection resolves every definition when it enters it, so the table holds
// finished values and one resolution pass suffices for a source. Problems
// are compiler errors filed through the calling thread's grammar context,
// under the blackboard's current source; a name defined twice throws.

#ifndef ZENTAK_COMPILER_PASSES_DEFINE_VARIABLES_H_
#define ZENTAK_COMPILER_PASSES_DEFINE_VARIABLES_H_

#include <cstddef>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>

#include "compiler/frontend/ast.h"
#include "compiler/frontend/resolve_location_result.h"
#include "compiler/frontend/source_parse_result.h"
#include "compiler/frontend/variable_definition.h"
#include "compiler/frontend/written_source.h"

namespace qor {

class InputPool;

namespace compiler {

class Blackboard;

// Variable name to its definition, in byte order of the names.
using VariableTable = std::map<std::string, ast::node::VariableDefinition>;

// No resolution makes a text longer than this: a chain of defines that each
// name the previous one several times would otherwise grow without bound.
inline constexpr std::size_t kMaxResolvedTextSize = 16777216;

// Replaces the references of `text` by the values of `table`, from left to
// right, and stops at the first one it cannot replace:
//   "${name}" with a name the table lacks files "Variable ${name} has not
//     been defined.";
//   "$(name)" files "Variables are defined with curly brackets. $(name) ->
//     ${name}";
//   a value longer than its reference whose substitution would make the
//     resolved text longer than kMaxResolvedTextSize files "Variable ${name}
//     expands the text beyond 16777216 bytes.".
// Each error is filed at the line and column of the reference's "$" in
// `text`, code 0. A name is two or more ASCII letters, digits or underscores, not
// beginning with an underscore; "${a}" and "${_a}" stay as written.
//
// The result's count includes a failing reference; its text is empty when
// no reference was found (the caller keeps `text` then) and otherwise holds
// what was resolved, up to the last value substituted when resolution
// failed; `complete` is false exactly when an error was filed.
ast::node::ResolveLocationResult resolve_variables(std::string const& text,
                                                   VariableTable const& table);

// resolve_variables for the parse walk: when it substituted anything, `text`
// becomes the resolved text and "Resolved Data [" + text + "]" goes to the
// compiler's loggers at trace level, and `written`, when given, receives the
// map from the resolved text back to `text` as it was. False when resolution
// failed; `text` is unchanged then.
bool substitute_variables(std::string& text, VariableTable const& table,
                          std::optional<WrittenSource>* written = nullptr);

// Enters the define statements handed to it into `table`, each resolved
// against the definitions entered before it.
class CollectVariables {
 public:
  // Both are kept by reference. `filename` names the source being collected.
  CollectVariables(VariableTable& table, std::string const& filename);
  // A temporary name would not outlive the handler.
  CollectVariables(VariableTable& table, std::string&& filename) = delete;

  // The define handler. A name already in the table throws qor::Exception
  // "Variable <name> in <filename> is already defined in <its file> as
  // [<its value>]" and changes nothing. Otherwise the value loses its line
  // breaks and is resolved in up to ten passes (a substituted value may form
  // a new reference), its trailing white space and control bytes removed
  // after each; the result is entered. A reference that fails is filed
  // without a position (the value does not know where it stands) and cuts the value
  // back to what was resolved before it, and the rest is entered; a value
  // that would exceed kMaxResolvedTextSize, or still holds references after
  // ten passes, is not entered.
  void operator()(ast::node::Variable const& variable);

  // Hooks of ast::Visitor: every define statement at any depth goes to the
  // handler.
  bool enter(ast::node::Variable const& variable);

 private:
  VariableTable& table_;
  std::string const& filename_;
};

// The defines of `text`, scanned with parse_variable_data (which empties the
// blackboard's diagnostics first) and, when the scan filed no error, entered
// into `table` under `filename`. An empty text scans nothing and gives a
// result whose ok flag is false.
SourceParseResult get_define_variables(Blackboard& blackboard, std::string const& text,
                                       VariableTable& table, std::string const& filename);
SourceParseResult parse_define_data(Blackboard& blackboard, std::string const& text,
                                    VariableTable& table, std::string const& filename);

// Collects the defines of every source of `pool`, in pool order, with the
// blackboard's current source set to the source's id. Unlike a single scan,
// which forgets what was filed before it, the diagnostics afterwards hold
// everything filed before and during the collection, so an undefined
// reference in an early source still stops the build. A duplicate name
// throws (see CollectVariables) with the diagnostics kept the same way.
void collect_variables(Blackboard& blackboard, InputPool const& pool, VariableTable& table);

}  // namespace compiler

namespace compiler {
namespace ast {
namespace node {

// Debug rendering of a variable table: "name: (value);" for every entry in
// name order, with nothing between entries. Declared with the definition
// type so that argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, std::map<std::string, VariableDefinition> const& table);

}  // namespace node
}  // namespace ast
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_PASSES_DEFINE_VARIABLES_H_
