/*
 * Finds a rule's first labels by building a separate network from the rule's body and reading the
 * labels on the arcs that leave its start state. PushRuleTopLevelFST pushes one hex-labelled arc
 * per token or concept and wraps optional elements in "?" groups. TopLevelArcsVisitor reads the
 * start arcs back, and collect_toplevel_arcs then applies the negation and any-token rules.
 * tlb_attributes turns the list into the row's JSON.
 */
#include "compiler/builder/toplevel_arcs.h"

#include <fst/symbol-table.h>
#include <fst/vector-fst.h>

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <system_error>

#include "afst/builder.h"
#include "compiler/builder/label_text.h"
#include "compiler/builder/rule_bitset.h"
#include "compiler/builder/rule_fst.h"
#include "format/label_kinds.h"

namespace qor {
namespace compiler {

std::vector<std::uint32_t> toplevel_arcs_fst(ast::node::Rule const& rule) {
  auto builder = std::make_shared<afst::Builder>();
  // The whole body becomes one rule of this builder, which is closed before the network is built.
  builder->open_rule();
  top_arcs::PushRuleTopLevelFST state(builder);
  ast::Visitor<top_arcs::PushRuleTopLevelFST> const visitor(state);
  visitor(rule.body);
  builder->close_rule();
  std::vector<std::uint32_t> labels;
  top_arcs::collect_toplevel_arcs(builder, labels);
  return labels;
}

std::string tlb_attributes(std::vector<std::uint32_t> labels) {
  // The labels are taken by value, so sorting does not touch the caller's list. For example, {5,
  // 3, 5} gives {"tlb":[3,5]}.
  std::sort(labels.begin(), labels.end());
  labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
  return nlohmann::json{{"tlb", labels}}.dump();
}

namespace top_arcs {

void collect_toplevel_arcs(std::shared_ptr<afst::Builder>& builder,
                           std::vector<std::uint32_t>& labels) {
  TopLevelArcsVisitor visitor(*builder->build(true), labels);
  visitor.travers();
  auto const has = [&labels](std::uint32_t label) {
    return std::find(labels.begin(), labels.end(), label) != labels.end();
  };
  // Negation is checked first, so a list holding both NEGATION and ANYTK ends up empty.
  if (has(label::NEGATION)) {
    labels.clear();
  } else if (has(label::ANYTK)) {
    labels.assign(1, label::ANYTK);
  }
}

void PushRuleTopLevelFST::push(std::uint32_t label) {
  // The label becomes the arc's input symbol text, which visit parses back as hex.
  builder_->pushArc(detail::make_string_id(label), "eps");
}

bool PushRuleTopLevelFST::enter(ast::node::RuleToken const& token) {
  std::uint32_t const label = detail::is_any_token(token) ? static_cast<std::uint32_t>(label::ANYTK)
                                                          : label::TK | label_value(token.id);
  // An optional token may be left out, so what follows it can begin a
  // match too.
  if (detail::can_optimize_closure(token.closure)) {
    builder_->open_group();
    push(label);
    builder_->close_group("?");
  } else {
    push(label);
  }
  return false;
}

bool PushRuleTopLevelFST::enter(ast::node::RuleConcept const& concept_ref) {
  push(label::CNCPT | label_value(concept_ref.id));
  // Returns true, so the concept's nested elements are visited too.
  return true;
}

bool PushRuleTopLevelFST::enter(ast::node::RuleGroup const& group) {
  if (group.negated) {
    push(label::NEGATION);
    // Nothing is opened for a negated group, which leave relies on by not closing one.
    return false;
  }
  builder_->open_group();
  return true;
}

void PushRuleTopLevelFST::leave(ast::node::RuleGroup const& group) {
  if (group.negated) return;
  // A group whose closure can_optimize_closure accepts closes with "?", so what follows the group
  // can also begin a match.
  builder_->close_group(detail::can_optimize_closure(group.closure) ? "?" : "");
}

bool PushRuleTopLevelFST::enter(ast::node::RuleOperator const& op) {
  // Gaps read any token, so they add no first label.
  detail::push_separator(*builder_, op.type);
  return false;
}

void TopLevelArcsVisitor::visit(int state, fst::StdArc& arc) {
  if (state != network_.Start() || input_symbols_ == nullptr) return;
  std::string const text = input_symbols_->Find(arc.ilabel);
  // The builder writes the gap labels between the members of unordered
  // groups without a text; they are their own value.
  if (text.empty()) {
    labels_.push_back(static_cast<std::uint32_t>(arc.ilabel));
    return;
  }
  char const* first = text.data();
  char const* const last = first + text.size();
  // For example, "0x1a" and "1a" both give 26, and a text that does not parse as hex adds nothing.
  if (text.compare(0, 2, "0x") == 0) first += 2;
  std::uint32_t value = 0;
  if (std::from_chars(first, last, value, 16).ec == std::errc()) labels_.push_back(value);
}

}  // namespace top_arcs
}  // namespace compiler
}  // namespace qor
