// The check of captures assigned to built-in rule functions whose
// attributes the compiler can verify, run on each source right after it is
// parsed:
//
//   {<'he'>} = zek::anaphora@( concept="Person", scope="-2:0" )
//   {...} = zek::filter@( concept="Per.*" )          (values compile as patterns)
//   {...} = zek::push_att@( from="a", to="b" )
//   {...} = qor::filter@( ... )                      (deprecated namespace)
//
// Only files diagnostics, at the rule's line and column; the tree is not
// changed and nothing is thrown. Captures of lexicons are not checked.

#ifndef ZENTAK_COMPILER_FRONTEND_CHECK_FUNCTION_ATTRIBUTES_H_
#define ZENTAK_COMPILER_FRONTEND_CHECK_FUNCTION_ATTRIBUTES_H_

#include <string>

#include "compiler/frontend/ast.h"

namespace qor {
namespace compiler {

// Checks every capture of every rule, also in namespaces and chains.
void check_function_attributes(ast::node::Root& root);

namespace detail {

// The pass state of ast::Visitor: the position of the rule being walked.
class CheckCaptureGroups {
 public:
  bool enter(ast::node::Rule const& rule);

  // Checks the capture's target. False (its elements are not walked) when
  // an anaphora's scope, relevancy or required value is malformed.
  bool enter(ast::node::RuleCapture const& capture) const;

 private:
  bool check_anaphora(AttributeList const& attributes) const;
  void check_filter(std::string const& uri, AttributeList const& attributes) const;
  void check_push_att(std::string const& uri, AttributeList const& attributes) const;

  int line_ = 0;
  int column_ = 0;
};

// Files an error at `line` and `column` when `value`, delimiters included,
// does not compile as a case-sensitive regular expression.
void check_pattern(int line, int column, std::string const& value);

}  // namespace detail
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_CHECK_FUNCTION_ATTRIBUTES_H_
