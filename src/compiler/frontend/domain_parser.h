// The grammar of a whole rule source: the statement sequence with its
// fallback for unreadable text, the rule, lexicon, namespace and chain
// statements, and the rule body (captures, groups, negation groups, concept
// references, operators). It embeds the on-statement, define and decorator
// grammars as statements of their own. Grammar units only (Qi); the parse
// entry points are parse_entry.h.
//
//   rule:{ <"a"> .. ( <"b"> | Person@(k="v")[^ <"c"> ] )+ } = X;
//   lexicon:(input="stem"){ house, mouse : m } = Y;
//   namespace geo { chain [ rule:{ <"a"> }; ] }
//
// Parsing stops at the first statement that holds a syntax error: it is
// reported by the innermost enclosing rule that has a message (the sixteen
// "qr_..." rules and "duriviroz"), which then fails; the Root keeps the
// statements read before it. Text no statement accepts is reported once as
// "Invalid statement:" with its first line, unless an error was filed
// before. Brackets of the rule body and namespace braces count as nesting
// levels (NestingLevel): the 129th raises ParseException.

#ifndef ZENTAK_COMPILER_FRONTEND_DOMAIN_PARSER_H_
#define ZENTAK_COMPILER_FRONTEND_DOMAIN_PARSER_H_

#include <vector>

#include "compiler/frontend/annotation_definition_grammar.h"
#include "compiler/frontend/assignment_grammar.h"
#include "compiler/frontend/ast.h"
#include "compiler/frontend/attributes_grammar.h"
#include "compiler/frontend/closure_grammar.h"
#include "compiler/frontend/entry_grammar.h"
#include "compiler/frontend/grammar_support.h"
#include "compiler/frontend/group_identifier.h"
#include "compiler/frontend/statement_decorator_grammar.h"
#include "compiler/frontend/token_grammar.h"
#include "compiler/frontend/variable_grammar.h"

namespace qor {
namespace compiler {

// Registers its messages in the constructing thread's grammar context and
// binds its handlers there, so it parses on that thread only.
class DomainParser : public qi::grammar<SourceIterator, ast::node::Root(), Skipper> {
 public:
  DomainParser();

 private:
  template <class Attribute>
  using SkipRule = qi::rule<SourceIterator, Attribute(), Skipper>;
  using MarkRule = qi::rule<SourceIterator>;
  using Operators = qi::symbols<char, ast::node::RuleOperator::Type>;

  // Each in a unit of its own, so that no unit is slow to compile.
  void define_statements();
  void define_namespaces();
  void define_lexicon();
  void define_rule_body();
  void define_groups();
  void register_messages();

  // The sub-grammars come first: the rules refer to them.
  LexiconEntryGrammar lexicon_literal_;
  LexiconEntryGrammar lexicon_value_;
  VariableGrammar define_;
  StatementDecoratorGrammar decorator_;
  AttributesGrammar attributes_;
  AnnotationDefinitionGrammar on_statement_;
  Operators sequence_operators_;
  Operators group_operators_;
  ClosureGrammar closure_;
  GroupIdentifier group_identifier_;
  TokenGrammar token_;
  AssignmentGrammar assignment_;

  // Statements.
  SkipRule<ast::node::Root> duriviroz_;
  SkipRule<ast::node::Rule> qr_rule_statement_;
  SkipRule<ast::node::Namespace> qr_namespace_;
  // The braces of a namespace and what follows its "{"; they fill only the
  // statements.
  SkipRule<ast::node::Namespace> namespace_block_;
  SkipRule<ast::node::Namespace> namespace_body_;
  SkipRule<ast::node::PriorityGroup> qr_priority_group_;
  qi::rule<SourceIterator, std::string()> namespace_name_;
  qi::rule<SourceIterator, Skipper> fallback_;

  // Lexicons.
  SkipRule<ast::node::Lexicon> qr_lexicon_statement_;
  SkipRule<std::vector<ast::node::LexiconEntry>> qr_lexicon_entries_;
  SkipRule<ast::node::LexiconEntry> qr_lexicon_entry_;
  MarkRule qr_valid_lexicon_entry_end_;
  MarkRule qr_lexicon_colon_;
  MarkRule qr_lexicon_open_bracket_;
  MarkRule qr_statement_end_;

  // The rule body.
  SkipRule<ast::node::RuleElement> qr_capture_group_node_;
  SkipRule<ast::node::RuleCapture> qr_capture_group_;
  // What follows the opening bracket of a capture, a negation group, a
  // round group and a concept's element list.
  SkipRule<ast::node::RuleCapture> capture_body_;
  SkipRule<ast::node::RuleGroup> negation_body_;
  SkipRule<ast::node::RuleGroup> round_body_;
  // The brackets of a concept's element list and what follows its "[";
  // they fill only the markers and the elements.
  SkipRule<ast::node::RuleConcept> concept_list_;
  SkipRule<ast::node::RuleConcept> concept_body_;
  SkipRule<ast::node::RuleGroup> negation_group_;
  SkipRule<ast::node::RuleGroup> round_group_;
  SkipRule<ast::node::RuleGroup> group_;
  SkipRule<ast::node::RuleConcept> concept_;
  SkipRule<ast::node::RuleElement> negatable_;
  SkipRule<ast::node::RuleOperator> sequence_operator_;
  SkipRule<ast::node::RuleOperator> group_operator_;
  MarkRule qr_close_curly_bracket_;
  MarkRule qr_close_round_bracket_;
  MarkRule qr_close_square_bracket_;
  MarkRule qr_negation_close_round_bracket_;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_DOMAIN_PARSER_H_
