// The entries between the braces of an annotation definition ("on"
// statement), separated by commas, with an optional comma after the last:
//
//   scope = "sentence"                  ("scope", "sentence")
//   attributes = @( kind = "x" )        ("attributes", [("kind", "\"x\"")])
//   triggers = ::p::m::f                ("trigger", one target)
//   map = [ ::p::m::f, Person ]         ("trigger", a list of targets)
//
// Entries keep source order, repeated keys included; what they mean is
// decided by code generation. Keywords are matched without a word-boundary
// test. Grammar units only (Qi).

#ifndef ZENTAK_COMPILER_FRONTEND_ATTRIBUTES_ANY_GRAMMAR_H_
#define ZENTAK_COMPILER_FRONTEND_ATTRIBUTES_ANY_GRAMMAR_H_

#include <string>
#include <utility>
#include <vector>

#include "compiler/frontend/assignment_grammar.h"
#include "compiler/frontend/ast.h"
#include "compiler/frontend/attributes_grammar.h"
#include "compiler/frontend/grammar_support.h"

namespace qor {
namespace compiler {

// Registers the messages of its rules "qr_pair_scope", "qr_pair_attributes",
// "qr_pair_triggers" and "qr_on_annotation_attributes" (the start) in the
// constructing thread's grammar context. A first entry that does not read
// leaves the start rule unmatched, so the caller reports it.
class AttributesAnyGrammar
    : public qi::grammar<SourceIterator,
                         std::vector<std::pair<std::string, ast::node::AttributeValue>>(),
                         Skipper> {
 public:
  AttributesAnyGrammar();

 private:
  using Entry = std::pair<std::string, ast::node::AttributeValue>;
  using TextRule = qi::rule<SourceIterator, std::string()>;

  AssignmentGrammar assignment_;
  AttributesGrammar attributes_;
  TextRule word_;
  TextRule quoted_word_;
  TextRule scope_key_;
  TextRule attributes_key_;
  TextRule trigger_key_;
  qi::rule<SourceIterator, Entry(), Skipper> qr_pair_scope_;
  qi::rule<SourceIterator, Entry(), Skipper> qr_pair_attributes_;
  qi::rule<SourceIterator, Entry(), Skipper> qr_pair_triggers_;
  qi::rule<SourceIterator, std::vector<Entry>(), Skipper> qr_on_annotation_attributes_;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_ATTRIBUTES_ANY_GRAMMAR_H_
