// Two text forms of a rule's syntax tree. The identity form is compact and
// fixed character by character: it keys the token, concept and capture ids
// of a build and ends every rule id, so domain files compare it across
// builds. The display form is a spaced rendering for messages.
//
// Both forms leave out what does not change what a rule matches: repetition
// suffixes of tokens, locations, ids and concept anchors. An operator type
// outside 0 to 7 throws qor::Exception; what was written stays written.

#ifndef ZENTAK_COMPILER_FRONTEND_RULE_PRINT_H_
#define ZENTAK_COMPILER_FRONTEND_RULE_PRINT_H_

#include <ostream>
#include <string>

#include "compiler/frontend/ast.h"

namespace qor {
namespace compiler {

// Identity form with every apostrophe replaced by "s" and every double quote
// by "l", so the text can be used as a plain key.
std::string make_id(ast::node::RuleToken const& token);
std::string make_id(ast::node::Rule const& rule);
// The uri unchanged.
std::string make_id(ast::node::RuleConcept const& concept_ref);
// The uri of the target unchanged.
std::string make_id(ast::node::RuleCapture const& capture);

// Writes the identity attribute part of `list`: nothing for an empty list,
// else "@(" key=value;... ")".
struct attribute_printer {
  AttributeList const& list;
};

// Identity forms, unreplaced.
std::ostream& operator<<(std::ostream& out, ast::node::RuleToken const& token);
std::ostream& operator<<(std::ostream& out, ast::node::Rule const& rule);
std::ostream& operator<<(std::ostream& out, attribute_printer const& attributes);
// The uri and the attribute filter; nested elements are not written.
std::ostream& operator<<(std::ostream& out, ast::node::RuleConcept const& concept_ref);
// The uri of the target only.
std::ostream& operator<<(std::ostream& out, ast::node::RuleCapture const& capture);

// Element visitor states (for ast::Visitor) writing the identity form and the
// display form; each recurses into nested elements itself.
class StreamRule {
 public:
  explicit StreamRule(std::ostream& out) : out_(out) {}
  bool enter(ast::node::RuleToken const& token);
  bool enter(ast::node::RuleConcept const& concept_ref);
  bool enter(ast::node::RuleCapture const& capture);
  bool enter(ast::node::RuleGroup const& group);
  bool enter(ast::node::RuleOperator const& op);

 private:
  void elements(ast::node::RuleElements const& list);
  std::ostream& out_;
};

class PrintRule {
 public:
  explicit PrintRule(std::ostream& out) : out_(out) {}
  bool enter(ast::node::RuleToken const& token);
  bool enter(ast::node::RuleConcept const& concept_ref);
  bool enter(ast::node::RuleCapture const& capture);
  bool enter(ast::node::RuleGroup const& group);
  bool enter(ast::node::RuleOperator const& op);

 private:
  void elements(ast::node::RuleElements const& list);
  std::ostream& out_;
};

// Display forms.
std::ostream& ast_print(std::ostream& out, ast::node::Rule const& rule);
// "<>" for a token without literal, stem, part of speech, properties,
// c-texts and h-text; the length constraint is never shown.
std::ostream& print_zek_token(std::ostream& out, ast::node::RuleToken const& token);
// Nothing for an empty list, else "@(" key=value,... ")".
std::ostream& print_attributes(std::ostream& out, AttributeList const& list);

// Writes `count` spaces to standard output; nothing for zero or less.
void tab(int count);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_RULE_PRINT_H_
