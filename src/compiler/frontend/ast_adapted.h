// The syntax-tree nodes as fusion sequences, so that the grammars fill their
// fields by position. Grammar units only.

#ifndef ZENTAK_COMPILER_FRONTEND_AST_ADAPTED_H_
#define ZENTAK_COMPILER_FRONTEND_AST_ADAPTED_H_

#include <boost/fusion/include/adapt_adt.hpp>
#include <boost/fusion/include/adapt_struct.hpp>
#include <boost/fusion/include/std_pair.hpp>
#include <boost/spirit/include/support_adapt_adt_attributes.hpp>

#include "compiler/frontend/ast.h"

BOOST_FUSION_ADAPT_STRUCT(qor::compiler::ast::node::Root, statements)
BOOST_FUSION_ADAPT_STRUCT(qor::compiler::ast::node::Rule, body)
BOOST_FUSION_ADAPT_STRUCT(qor::compiler::ast::node::Lexicon, attributes, entries, target)
BOOST_FUSION_ADAPT_STRUCT(qor::compiler::ast::node::LexiconEntry, text, value)
BOOST_FUSION_ADAPT_STRUCT(qor::compiler::ast::node::Namespace, name, statements)
BOOST_FUSION_ADAPT_STRUCT(qor::compiler::ast::node::PriorityGroup, statements)
BOOST_FUSION_ADAPT_STRUCT(qor::compiler::ast::node::Instance, name, definitions)
BOOST_FUSION_ADAPT_STRUCT(qor::compiler::ast::node::AttributeDefinition, name, attributes)
BOOST_FUSION_ADAPT_STRUCT(qor::compiler::ast::node::Variable, name, value)
BOOST_FUSION_ADAPT_STRUCT(qor::compiler::ast::node::AnnotationDefinition, names, entries)
BOOST_FUSION_ADAPT_STRUCT(qor::compiler::ast::node::StatementDecorator, keyword, text)
BOOST_FUSION_ADAPT_STRUCT(qor::compiler::ast::node::RuleCapture, elements, target)
// id stands between properties and closure and is not adapted.
BOOST_FUSION_ADAPT_STRUCT(qor::compiler::ast::node::RuleToken, literal, stem, pos, properties,
                          closure, components, head, length)
BOOST_FUSION_ADAPT_STRUCT(qor::compiler::ast::node::RuleConcept, uri, attributes, leading_marker,
                          elements, trailing_marker)
BOOST_FUSION_ADAPT_STRUCT(qor::compiler::ast::node::RuleGroup, elements, closure, negated)
BOOST_FUSION_ADAPT_STRUCT(qor::compiler::ast::node::RuleOperator, type)
// Fields behind accessors. The element types are values, not references:
// Spirit then parses into a temporary and hands it to the setter.
BOOST_FUSION_ADAPT_ADT(qor::compiler::ast::node::AssignCaptureGroup,
                       (std::string, std::string const&, obj.uri(), obj.set_uri(val))
                       (qor::AttributeList, qor::AttributeList const&, obj.attributes(),
                        obj.set_attributes(val)))

#endif  // ZENTAK_COMPILER_FRONTEND_AST_ADAPTED_H_
