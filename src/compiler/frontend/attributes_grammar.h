// A list of attribute pairs, "key = value" separated by commas, as it stands
// between "@(" and ")" after a concept reference, after an assignment
// target, in a lexicon header and in an annotation definition. Pairs keep
// source order; a repeated key stays a separate pair. White space and
// comments are skipped around "=", the commas and the pairs, never inside a
// key or a value. Grammar units only (Qi).
//
// Keys: a letter or "_", then letters, digits, "_" and ":" (checked by
// check_attribute_key_names). Stored value texts, told apart by their first
// character, except the triple-quoted form:
//
//   """z "q" z"""     z "q" z              (without the delimiters)
//   "x\"y"            "x\"y"               (quotes and escapes as written)
//   /y+/              /y+/                 (no slash inside, even escaped)
//   f"{capture.x}"    f"{capture.x}"       (FStringGrammar)
//
// The runtime's attribute strings meet these texts as stored, so they must
// not change. A value after "=" that none of these forms reads fails the
// expectation with "Invalid attribute value."; a trailing comma stays unread.

#ifndef ZENTAK_COMPILER_FRONTEND_ATTRIBUTES_GRAMMAR_H_
#define ZENTAK_COMPILER_FRONTEND_ATTRIBUTES_GRAMMAR_H_

#include <string>
#include <utility>

#include "compiler/frontend/entry_grammar.h"
#include "compiler/frontend/fstring_grammar.h"
#include "compiler/frontend/grammar_support.h"
#include "foundation/attribute_string.h"

namespace qor {
namespace compiler {

// Registers "Invalid attribute value." for its value rule "attribute_value"
// in the constructing thread's grammar context.
class AttributesGrammar : public qi::grammar<SourceIterator, AttributeList(), Skipper> {
 public:
  AttributesGrammar();

 private:
  // Its escape rules tell where a quoted value ends.
  RuleEntryGrammar entry_;
  FStringGrammar fstring_;
  qi::rule<SourceIterator, std::string()> key_;
  qi::rule<SourceIterator, std::string()> value_;
  qi::rule<SourceIterator, std::pair<std::string, std::string>(), Skipper> pair_;
  qi::rule<SourceIterator, AttributeList(), Skipper> start_;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_ATTRIBUTES_GRAMMAR_H_
