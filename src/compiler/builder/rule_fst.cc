/*
 * Walks a rule's syntax tree with a visitor whose enter and leave hooks push label arcs and open
 * and close groups in an afst::Builder, so arcs follow the order of the tree's elements.
 * PushRuleFst keeps one flag per capture being walked. A ".?" gap sets the innermost flag, and
 * leaving the capture reads it to add match="shortest" to the target before the target's
 * attributes are pushed. Member separators are shared with other generators through
 * push_separator, and an operator kind that none of the cases handle throws. push_ast_rule
 * brackets the walk with open_rule and close_rule and then builds the network.
 */
#include "compiler/builder/rule_fst.h"

#include <sstream>
#include <utility>

#include "afst/builder.h"
#include "compiler/builder/label_text.h"
#include "format/label_kinds.h"
#include "foundation/exception.h"

namespace qor {
namespace compiler {
namespace detail {

using ast::node::RuleOperator;

// The walk runs between open_rule and close_rule; build(true) then hands back the builder's
// current network by reference.
fst::StdVectorFst& push_ast_rule(std::shared_ptr<afst::Builder>& builder, ast::node::Rule& rule) {
  builder->open_rule();
  push_ast_node(builder, rule);
  builder->close_rule();
  return *builder->build(true);
}

void push_ast_node(std::shared_ptr<afst::Builder>& builder, ast::node::Rule& rule) {
  PushRuleFst state(builder);
  ast::Visitor<PushRuleFst> const visitor(state);
  visitor(rule.body);
}

bool is_any_token(ast::node::RuleToken const& token) {
  return !token.literal && !token.stem && !token.pos && token.properties.empty() &&
         token.components.empty() && !token.head && !token.length;
}

std::string get_rule_uuid(std::string const& prefix, std::string const& id) { return prefix + id; }

void PushRuleFst::push(std::string const& text) { builder_->pushArc(text, "eps"); }

void PushRuleFst::push(std::uint32_t kind, std::uint64_t id) {
  push(make_string_id(kind | label_value(id)));
}

void PushRuleFst::push_free_run() {
  builder_->open_group();
  push(make_string_id(label::ANYTK));
  builder_->close_group("*");
}

// Returning true lets the visitor walk the capture's elements, so a ".?" among them sets the flag
// pushed here before leave reads it; a nested capture pushes its own flag and takes a ".?" inside
// it.
bool PushRuleFst::enter(ast::node::RuleCapture& capture) {
  push(label::CAPBEG, capture.id);
  shortest_.push_back(false);
  return true;
}

void PushRuleFst::leave(ast::node::RuleCapture& capture) {
  push(label::CAPEND, capture.id);
  // The target is replaced in the syntax tree itself, so the added attribute outlives this walk.
  // For example, a target with no attributes and a ".?" inside ends with the single pair
  // match="shortest", and the check below then pushes it.
  if (shortest_.back()) {
    AttributeList attributes = capture.target.attributes();
    attributes.emplace_back("match", "\"shortest\"");
    capture.target = ast::node::AssignCaptureGroup(capture.target.uri(), std::move(attributes));
  }
  if (!capture.target.attributes().empty()) {
    std::ostringstream text;
    text << kCaptureAttributesPrefix << capture.target.attributes();
    push(text.str());
  }
  shortest_.pop_back();
}

bool PushRuleFst::enter(ast::node::RuleToken const& token) {
  // An empty closure means no repetition; otherwise the token arc and its property arcs share one
  // group closed with the suffix, so "+" repeats them together.
  if (!token.closure.empty()) builder_->open_group();
  if (is_any_token(token)) {
    push(make_string_id(label::ANYTK));
  } else {
    push(label::TK, token.id);
  }
  for (auto const& property : token.properties) push(kPropertyLabelPrefix + property);
  if (!token.closure.empty()) builder_->close_group(token.closure);
  return false;
}

bool PushRuleFst::enter(ast::node::RuleConcept const& concept_ref) {
  bool const inner = !concept_ref.elements.empty();
  push(inner ? label::CNCPT_BEG : label::CNCPT, concept_ref.id);
  if (!concept_ref.attributes.empty()) {
    std::ostringstream text;
    text << kAttributeTestLabelPrefix << concept_ref.attributes;
    push(text.str());
  }
  // A leading marker anchors the inner pattern at the concept's start, so no ANYTK* run goes
  // before it; leave does the same for the trailing marker.
  if (inner && !concept_ref.leading_marker) push_free_run();
  return true;
}

void PushRuleFst::leave(ast::node::RuleConcept const& concept_ref) {
  // A concept without inner elements pushed a single CNCPT arc on enter and gets no closing label.
  if (concept_ref.elements.empty()) return;
  if (!concept_ref.trailing_marker) push_free_run();
  push(label::CNCPT_END, concept_ref.id);
}

bool PushRuleFst::enter(ast::node::RuleGroup const& group) {
  // Two nested groups are opened: the outer one becomes a union whose first member holds
  // NEGATION_BEG, the elements and ZEK_NEGATION_END, and whose second holds NEGATION_ALT alone.
  if (group.negated) {
    push(make_string_id(label::NEGATION));
    builder_->open_group();
    builder_->open_group();
    push(make_string_id(label::NEGATION_BEG));
  } else {
    builder_->open_group();
  }
  return true;
}

void PushRuleFst::leave(ast::node::RuleGroup const& group) {
  if (!group.negated) {
    builder_->close_group(group.closure);
    return;
  }
  push(make_string_id(label::ZEK_NEGATION_END));
  // Closes the member holding the negated elements; "union" then starts the NEGATION_ALT member,
  // and the last close ends the outer group without the group's closure.
  builder_->close_group("");
  builder_->separator("union");
  builder_->open_group();
  push(make_string_id(label::NEGATION_ALT));
  builder_->close_group("");
  builder_->close_group("");
}

bool push_separator(afst::Builder& builder, RuleOperator::Type type) {
  switch (type) {
    case RuleOperator::alternative:
      builder.separator("union");
      return true;
    case RuleOperator::adjacent:
      builder.unordered_separator("adjacent");
      return true;
    case RuleOperator::shortest:
      builder.unordered_separator("shortest");
      return true;
    case RuleOperator::longest:
      builder.unordered_separator("longest");
      return true;
    default:
      return false;
  }
}

bool PushRuleFst::enter(ast::node::RuleOperator const& op) {
  switch (op.type) {
    case RuleOperator::none:
      break;
    case RuleOperator::gap:
      push(make_string_id(label::SHRTMATCH));
      break;
    case RuleOperator::gap_shortest:
      push(make_string_id(label::SHRTMATCH));
      // Sets the innermost capture's flag, which leave(RuleCapture) reads.
      shortest_.back() = true;
      break;
    case RuleOperator::any_gap:
      push_free_run();
      break;
    // Remaining kinds go to push_separator; only kinds it rejects reach the exception, which
    // prints the kind as a number.
    default: {
      if (push_separator(*builder_, op.type)) break;
      std::ostringstream message;
      message << "Duriviroz Parser: invalid operator.[" << static_cast<std::int32_t>(op.type)
              << "]";
      throw Exception(message);
    }
  }
  return false;
}

}  // namespace detail
}  // namespace compiler
}  // namespace qor
