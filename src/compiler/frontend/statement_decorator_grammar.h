// A statement decorator: a line "@keyword: text" that attaches a keyword and
// a free text to the statements around it, for the rule tests and the stem
// check of the compiler passes.
//
//   @test:  John   Zorvex // c     keyword "test", text "John Zorvex // c"
//
// Nothing is skipped after the "@": the keyword (the longest of the table
// that matches), ":" and at least one character of text follow directly, and
// the line must end with a line end, which is consumed. The text is cleaned
// by on_decorator; the node's location is that of "@". Grammar units only
// (Qi).

#ifndef ZENTAK_COMPILER_FRONTEND_STATEMENT_DECORATOR_GRAMMAR_H_
#define ZENTAK_COMPILER_FRONTEND_STATEMENT_DECORATOR_GRAMMAR_H_

#include <string>

#include "compiler/frontend/ast.h"
#include "compiler/frontend/grammar_support.h"

namespace qor {
namespace compiler {

// Knows the keywords of decorator_keywords.h. Registers "Could not parse rule
// decorator. ..." for its start rule "statement_decorator" in the
// constructing thread's grammar context; any fault after the "@" is filed
// under it.
class StatementDecoratorGrammar
    : public qi::grammar<SourceIterator, ast::node::StatementDecorator()> {
 public:
  StatementDecoratorGrammar();

  // Accepts `keyword` after "@" from now on, stored as itself. An empty
  // keyword, or one already known, changes nothing.
  void add_keyword(std::string const& keyword);

 private:
  qi::symbols<char, std::string> keywords_;
  qi::rule<SourceIterator, std::string()> rest_of_line_;
  qi::rule<SourceIterator, ast::node::StatementDecorator()> statement_decorator_;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_STATEMENT_DECORATOR_GRAMMAR_H_
