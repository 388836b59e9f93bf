// The grammar of the define scan: it reads a whole source and keeps only its
// define statements, passing over every other character one at a time, and
// over white space and comments (so a define inside a comment is not found,
// one inside the quoted text of another statement is). Grammar units only
// (Qi); the scan itself is define_scan.h.

#ifndef ZENTAK_COMPILER_FRONTEND_DEFINE_PARSER_H_
#define ZENTAK_COMPILER_FRONTEND_DEFINE_PARSER_H_

#include "compiler/frontend/ast.h"
#include "compiler/frontend/grammar_support.h"
#include "compiler/frontend/variable_grammar.h"

namespace qor {
namespace compiler {

// The start rule "duriviroz" appends each define to the Root's statements.
// It matches nothing in a source of only white space and comments. A broken
// define is filed as the statement grammar files it, "Could not parse
// Variable", whatever grammars the thread built before, and the scan goes on
// after its first character.
class DefineParser : public qi::grammar<SourceIterator, ast::node::Root(), Skipper> {
 public:
  DefineParser();

 private:
  VariableGrammar variable_;
  qi::rule<SourceIterator, ast::node::Root(), Skipper> duriviroz_;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_DEFINE_PARSER_H_
