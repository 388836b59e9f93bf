// The handler that turns a failed grammar expectation into diagnostics. Each
// thread's grammar context holds one, and the grammars bind it to their
// rules.

#ifndef ZENTAK_COMPILER_FRONTEND_ERROR_HANDLER_H_
#define ZENTAK_COMPILER_FRONTEND_ERROR_HANDLER_H_

namespace qor {
namespace compiler {
namespace parser {

// Stateless: everything a report needs (message map, positions, the
// expected item) comes with the call, so one object serves every grammar of
// its thread.
class ErrorHandlerImpl {};

}  // namespace parser
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_ERROR_HANDLER_H_
