// Generation of a rule transducer: the rule's syntax tree, with its ids
// written in (rule_ids.h), pushed into a network builder as label texts
// (label_text.h). Label replacement (label_replacement.h) then turns the
// texts into the numeric labels the rule matcher reads.
//
//   auto builder = std::make_shared<qor::afst::Builder>();
//   fst::StdVectorFst& net = push_ast_rule(builder, rule);
//   replace_rule_ids(net);
//
// Per element, in arc order:
//   capture      CAPBEG id, its elements, CAPEND id, then "@" and the
//                target's attribute pairs when it has any; a ".?" inside
//                the capture (not inside a nested capture) first adds
//                match="shortest" to the target, in the syntax tree too
//   token        ANYTK without constraints, else TK id and one property
//                label per property in ascending order; a repetition
//                suffix closes a group around them
//   concept      CNCPT id, or CNCPT_BEG id with an inner pattern; the
//                attribute test; the inner pattern between free runs of
//                ANYTK* (left out at an anchored end); CNCPT_END id
//   group        a group closed with its suffix; operators inside make it
//                a union or an unordered group
//   negated      NEGATION, then either NEGATION_BEG, the elements,
//                ZEK_NEGATION_END, or NEGATION_ALT
//   operators    ".." and ".?" SHRTMATCH, "..." a group ANYTK*, "|" a
//                union, "%" "%%" "%%%" unordered groups
// Every arc has the output "eps".

#ifndef ZENTAK_COMPILER_BUILDER_RULE_FST_H_
#define ZENTAK_COMPILER_BUILDER_RULE_FST_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "afst/fst_fwd.h"
#include "compiler/frontend/ast.h"

namespace qor {
namespace afst {
class Builder;
}  // namespace afst

namespace compiler {
namespace detail {

// open_rule, push_ast_node, close_rule, then the builder's current network
// built with minimisation; the builder keeps owning it. An operator kind
// outside 0 to 7 throws qor::Exception "Duriviroz Parser: invalid
// operator.[<kind>]"; an id of 0x1000000 or more throws qor::FatalException
// "too many ids for the label encoding"; builder errors pass through.
fst::StdVectorFst& push_ast_rule(std::shared_ptr<afst::Builder>& builder, ast::node::Rule& rule);

// Generates the rule's capture into the builder's current network.
void push_ast_node(std::shared_ptr<afst::Builder>& builder, ast::node::Rule& rule);

// No literal, stem, part of speech, property, c-text, h-text or length
// constraint; the repetition suffix and the id do not count.
bool is_any_token(ast::node::RuleToken const& token);

// prefix + id: the row key of a rule ("rule_") or of its pre-filter
// ("bitset_").
std::string get_rule_uuid(std::string const& prefix, std::string const& id);

// Opens the next member of the enclosing group for the operators that
// separate members (alternative, adjacent, shortest, longest) and returns
// true; returns false for any other operator.
bool push_separator(afst::Builder& builder, ast::node::RuleOperator::Type type);

// Element visitor state of the generation.
class PushRuleFst {
 public:
  explicit PushRuleFst(std::shared_ptr<afst::Builder> builder) : builder_(std::move(builder)) {}

  bool enter(ast::node::RuleCapture& capture);
  void leave(ast::node::RuleCapture& capture);
  bool enter(ast::node::RuleToken const& token);
  bool enter(ast::node::RuleConcept const& concept_ref);
  void leave(ast::node::RuleConcept const& concept_ref);
  bool enter(ast::node::RuleGroup const& group);
  void leave(ast::node::RuleGroup const& group);
  bool enter(ast::node::RuleOperator const& op);

 private:
  void push(std::string const& text);
  // The label `kind` | `id`.
  void push(std::uint32_t kind, std::uint64_t id);
  // A group of ANYTK closed with "*".
  void push_free_run();

  std::shared_ptr<afst::Builder> builder_;
  // One flag per capture being generated, innermost last: a ".?" was met.
  std::vector<bool> shortest_;
};

}  // namespace detail
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_RULE_FST_H_
