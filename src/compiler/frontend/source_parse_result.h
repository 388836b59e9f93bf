// What a parse of a whole source gives back: the statements read and the
// verdict of the diagnostics filed so far.

#ifndef ZENTAK_COMPILER_FRONTEND_SOURCE_PARSE_RESULT_H_
#define ZENTAK_COMPILER_FRONTEND_SOURCE_PARSE_RESULT_H_

#include "compiler/frontend/ast.h"
#include "compiler/frontend/diagnostics.h"

namespace qor {
namespace compiler {

struct SourceParseResult {
  // No error among the blackboard's diagnostics, of any source.
  bool ok = false;
  // A copy of the blackboard's diagnostics of every source.
  results::ApiErrorInfo::Sinks diagnostics;
  ast::node::Root root;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_SOURCE_PARSE_RESULT_H_
