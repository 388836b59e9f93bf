// One define statement, which names a piece of source text for the
// variable pass:
//
//   define : a = b c ;      name "a", value "b c " (the blank before ";" kept)
//
// White space and comments are skipped before "define", the colon, the
// name, "=", the value and ";", never inside the name (letters, digits and
// "_") or the value (every character up to the first ";", line ends, quotes
// and comment markers included). "define" not followed by ":" is no define
// statement; after the colon every part is expected. Grammar units only
// (Qi).

#ifndef ZENTAK_COMPILER_FRONTEND_VARIABLE_GRAMMAR_H_
#define ZENTAK_COMPILER_FRONTEND_VARIABLE_GRAMMAR_H_

#include <string>

#include "compiler/frontend/ast.h"
#include "compiler/frontend/grammar_support.h"

namespace qor {
namespace compiler {

class VariableGrammar : public qi::grammar<SourceIterator, ast::node::Variable(), Skipper> {
 public:
  // With `report`, the start rule is named "variable", registers "Could not
  // parse Variable" in the constructing thread's grammar context and files
  // a broken define itself. Without, it is "variable_start_rule" and a
  // broken define reaches the handler of the rule that uses the grammar.
  explicit VariableGrammar(bool report);

 private:
  qi::rule<SourceIterator, std::string()> name_;
  qi::rule<SourceIterator, std::string()> value_;
  qi::rule<SourceIterator, ast::node::Variable(), Skipper> variable_;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_VARIABLE_GRAMMAR_H_
