// One token of a rule body: the element that matches one token of the
// analysed text by its surface form, stem, part of speech, properties,
// compound components, compound head or length. Grammar units only (Qi).
//
//   <'house', Nn-Pl, +plural>   bracketed: items separated by ",", white
//                               space and comments allowed around them
//   <"a">{2,3}                  a closure directly after ">"
//   "a",Prop                    bare: items and commas with nothing between
//
// Items: "..." literal, '...' stem, h'...' head, c'...' component, +name
// property, length(n), length(n,) (maximum 200) or length(n,m), and any
// other word of A-Za-z0-9_- a part of speech. Literal, stem, head, part of
// speech and length keep the last value written; properties and components
// collect each value once. Inside brackets an unknown part of speech is
// filed and ends the item list; a bare word that is no known part of speech
// is no token at all, so the caller may read it as a concept reference.
//
// A bracketed token whose list is not closed by ">" (only blanks may stand
// before it) is reported with the text of the rule "token"; items report
// their own faults first, under their rule's name.

#ifndef ZENTAK_COMPILER_FRONTEND_TOKEN_GRAMMAR_H_
#define ZENTAK_COMPILER_FRONTEND_TOKEN_GRAMMAR_H_

#include <cstdint>
#include <string>
#include <utility>

#include <boost/optional.hpp>

#include "compiler/frontend/ast.h"
#include "compiler/frontend/closure_grammar.h"
#include "compiler/frontend/entry_grammar.h"
#include "compiler/frontend/grammar_support.h"

namespace qor {
namespace compiler {

// Registers the messages of its rules "qr_property", "qr_length_closure",
// "qr_short", "token", "qr_literal", "qr_stem", "qr_stem_close",
// "qr_token_open" and "qr_token_close" in the constructing thread's grammar
// context. The start rule "token" records the token's first position in its
// location.
class TokenGrammar : public qi::grammar<SourceIterator, ast::node::RuleToken(), Skipper> {
 public:
  TokenGrammar();

 private:
  // Defines every rule but "token"; in a unit of its own.
  void define_items();

  using Length = std::pair<std::int16_t, boost::optional<std::int16_t>>;
  using TextRule = qi::rule<SourceIterator, std::string()>;
  using MarkRule = qi::rule<SourceIterator>;

  // Reads the texts inside the quotes of the items.
  RuleEntryGrammar entry_;
  MarkRule quote_;
  MarkRule qr_stem_close_;
  MarkRule qr_token_open_;
  MarkRule qr_token_close_;
  MarkRule close_round_bracket_;
  qi::rule<SourceIterator, std::int16_t()> qr_short_;
  ClosureGrammar closure_;
  TextRule qr_literal_;
  TextRule qr_stem_;
  TextRule head_;
  TextRule component_;
  TextRule part_of_speech_;
  TextRule qr_property_;
  TextRule property_name_;
  qi::rule<SourceIterator, Length()> qr_length_closure_;
  // One item applied to the token passed in. Both forms try the same items;
  // only the part of speech differs.
  qi::rule<SourceIterator, void(ast::node::RuleToken&)> common_item_;
  qi::rule<SourceIterator, void(ast::node::RuleToken&)> bracketed_item_;
  qi::rule<SourceIterator, void(ast::node::RuleToken&)> bare_item_;
  qi::rule<SourceIterator, ast::node::RuleToken(), Skipper> token_;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_TOKEN_GRAMMAR_H_
