// The parse of one rule source into its syntax tree: for a compilation
// (parse_zentak_source) and, exported from the library, for tests that feed
// single texts to the parser (unit_test).
//
// Each parse builds its own grammar objects on the calling thread, so
// threads may parse at once, each onto a blackboard of its own. Syntax
// errors are diagnostics, never exceptions; a code-point escape that cannot
// be decoded leaves the parse as the cleaner's exception.

#ifndef ZENTAK_COMPILER_FRONTEND_PARSE_ENTRY_H_
#define ZENTAK_COMPILER_FRONTEND_PARSE_ENTRY_H_

#include <memory>
#include <string>
#include <vector>

#include "compiler/frontend/ast.h"
#include "compiler/frontend/source_parse_result.h"
#include "zentak/api.h"

namespace qor {

class IOptions;

namespace compiler {

class Blackboard;
class WrittenSource;

// Parses `text` onto `blackboard`, whose current source name the caller has
// set (diagnostics go under it; `filename` is not used), then checks the
// captures of built-in functions. ok is false as soon as the blackboard
// holds an error of any source, this one or an earlier one. A
// ParseException (a bad closure number, too deep a nesting) ends the parse
// with the statements read so far. The calling thread stays bound to
// `blackboard`. When `text` is a file with its variables substituted,
// `written` (not kept after the call) maps its positions back to the file.
SourceParseResult parse_zentak_source(Blackboard& blackboard, std::string const& text,
                                      std::string const& filename,
                                      std::shared_ptr<IOptions> options,
                                      WrittenSource const* written = nullptr);

namespace unit_test {

struct TestParseResult {
  ast::node::Root root;
  // collect_formatted_errors of all diagnostics when an error was filed.
  std::vector<std::string> errors;
  // The whole grammar matched and no error was filed.
  bool ok = false;
};

// Parses `text` in strict mode on a blackboard of its own (source name
// `filename`). A ParseException leaves the call. Either way the calling
// thread is unbound from that blackboard on return.
ZENTAK_EXPORT TestParseResult parse_data(std::string const& text, std::string const& filename);
ZENTAK_EXPORT TestParseResult parse_data(std::string const& text);

// A strict blackboard with source name `filename`, bound to the calling
// thread with `text` as the parse start, so that grammar actions and checks
// can be called directly. The caller keeps the blackboard and `text` alive
// while the thread uses them, and unbinds the thread (set_blackboard(null))
// before dropping the blackboard.
ZENTAK_EXPORT std::shared_ptr<Blackboard> set_context(std::string const& text,
                                                      std::string const& filename);

}  // namespace unit_test
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_PARSE_ENTRY_H_
