// The repetition mark after a token or a round group of a rule: "*", "+",
// "?", "{n}" or "{n,m}". Its text is the mark, or the numbers without the
// braces ("{2,5}" gives "2,5"); nothing is skipped inside and the numbers
// are not checked here. "{2,}", "{ 2 }" and "{a}" are no closure and stay
// unread. Grammar units only (Qi).

#ifndef ZENTAK_COMPILER_FRONTEND_CLOSURE_GRAMMAR_H_
#define ZENTAK_COMPILER_FRONTEND_CLOSURE_GRAMMAR_H_

#include <string>

#include "compiler/frontend/grammar_support.h"

namespace qor {
namespace compiler {

// Registers "Invalid closure." for its start rule "r_closure" in the
// constructing thread's grammar context.
class ClosureGrammar : public qi::grammar<SourceIterator, std::string()> {
 public:
  ClosureGrammar();

 private:
  qi::rule<SourceIterator, std::string()> r_closure_;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_CLOSURE_GRAMMAR_H_
