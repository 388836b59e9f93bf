// A formatted attribute value: the letter f directly followed by a quoted
// ("...") or triple-quoted ("""...""") template. Its text is the value as
// written, from the f to the closing quotes; escapes stay as written. The
// value is accepted only when check_formated_attributes_fn accepts the
// template. Grammar units only (Qi).

#ifndef ZENTAK_COMPILER_FRONTEND_FSTRING_GRAMMAR_H_
#define ZENTAK_COMPILER_FRONTEND_FSTRING_GRAMMAR_H_

#include <string>

#include "compiler/frontend/entry_grammar.h"
#include "compiler/frontend/grammar_support.h"

namespace qor {
namespace compiler {

// Registers "Invalid fstring value check." for its start rule "qr_fstring"
// in the constructing thread's grammar context.
class FStringGrammar : public qi::grammar<SourceIterator, std::string()> {
 public:
  FStringGrammar();

 private:
  // Its escape rules tell where a quoted template ends.
  RuleEntryGrammar entry_;
  qi::rule<SourceIterator, std::string()> qr_fstring_;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_FSTRING_GRAMMAR_H_
