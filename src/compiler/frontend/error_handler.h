// The handler that turns a failed grammar expectation into diagnostics. Each
// thread's grammar context holds one, and the grammars bind it to their
// rules (grammar_support.h).

#ifndef ZENTAK_COMPILER_FRONTEND_ERROR_HANDLER_H_
#define ZENTAK_COMPILER_FRONTEND_ERROR_HANDLER_H_

#include <string>
#include <vector>

#include "compiler/frontend/diagnostics.h"
#include "compiler/frontend/source_iterator.h"

namespace boost {
namespace spirit {
struct info;
}  // namespace spirit
}  // namespace boost

namespace qor {
namespace compiler {

class Diagnostics;

namespace parser {

// Stateless: everything a report needs comes with the call, so one object
// serves every grammar of its thread.
class ErrorHandlerImpl {
 public:
  // Files, under the current source, one error at `failure` and two error
  // markers: an excerpt of up to 9 characters either side of `failure`
  // (never before `rule_start`, not past `end` nor past a line end) and a
  // caret line under it. The message is the one `messages` registers for the
  // expected item's tag, else for `rule_name`, else "Invalid syntax:
  // expected <tag> in <rule_name>". The line and column are those of
  // `failure` in the text that starts at the thread's parse start
  // (grammar_context.h), which the caller has set to that text. A closing
  // '"' expected where none follows on the line is an unterminated text: its
  // opening quote after `rule_start` stands for `failure`.
  void operator()(Diagnostics const& messages, std::string const& rule_name,
                  SourceIterator rule_start, SourceIterator end, SourceIterator failure,
                  boost::spirit::info const& expected) const;
};

}  // namespace parser

// One printable text per record of `sinks`, by source name then filing
// order: "name(line,column): message", or, for a record without a position,
// the message indented by the length of the name plus 8 blanks.
std::vector<std::string> collect_formatted_errors(results::ApiErrorInfo::Sinks const& sinks);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_ERROR_HANDLER_H_
