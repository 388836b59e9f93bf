// A parsed syntax tree as JSON, for tests that compare whole trees with
// expected files written by hand. Field names are the node fields'; each
// node names its type in "node". Fields the parser never fills (ids, the
// normalised text of a lexicon entry) are left out. Locations are
// [line, column], the column counted as the diagnostics count it, so the
// source text must be the one the tree was parsed from.
//
//   {"node":"RuleToken","literal":"a","stem":null,...,"location":[1,8]}
//
// An annotation-definition value is a string, a target object, a list of
// target objects, or a list of [key, value] pairs.

#ifndef ZENTAK_TESTS_SUPPORT_AST_JSON_H_
#define ZENTAK_TESTS_SUPPORT_AST_JSON_H_

#include <string>

#include <boost/variant/apply_visitor.hpp>
#include <nlohmann/json.hpp>

#include "compiler/frontend/ast.h"
#include "compiler/frontend/column_index.h"
#include "compiler/frontend/source_iterator.h"

namespace zentak_test {

// A boost visitor over the syntax tree. Each operator() turns one node kind into JSON, and list()
// visits every variant in a sequence, so nested statements and rule elements recurse through the
// overload for whatever they hold. result_type tells boost's visitor machinery that every overload
// returns json.
class AstJson {
 public:
  // The column index is built once here, from the whole text, and every location() call of this
  // object reads from it.
  explicit AstJson(std::string const& text) : columns_(text.begin(), text.end()) {}

  nlohmann::json operator()(qor::compiler::ast::node::Root const& root) const {
    // The root alone gets no "node" field. Its statements go through the same list() as nested
    // ones.
    return {{"statements", list(root.statements)}};
  }

  template <class T>
  nlohmann::json list(T const& items) const {
    // The result starts as an explicit empty array, so an empty sequence gives [] rather than the
    // null a default json would stay.
    nlohmann::json result = nlohmann::json::array();
    // apply_visitor picks the operator() matching the alternative the variant currently holds.
    for (auto const& item : items) result.push_back(boost::apply_visitor(*this, item));
    return result;
  }

  // Statements.
  using json = nlohmann::json;
  using result_type = json;

  // Lexicon entries are not variants, so they are written inline as "LexiconEntry" objects, each
  // with its own location.
  json operator()(qor::compiler::ast::node::Lexicon const& node) const {
    json entries = json::array();
    for (auto const& entry : node.entries) {
      entries.push_back({{"node", "LexiconEntry"},
                         {"text", entry.text},
                         {"value", entry.value},
                         {"location", location(entry.location)}});
    }
    return {{"node", "Lexicon"},
            {"attributes", pairs(node.attributes)},
            {"entries", entries},
            {"target", target(node.target)},
            {"line", node.line}};
  }
  json operator()(qor::compiler::ast::node::Rule const& node) const {
    // The body is always a RuleCapture, so its overload is called directly rather than through a
    // variant.
    return {{"node", "Rule"}, {"body", (*this)(node.body)}, {"line", node.line}};
  }
  json operator()(qor::compiler::ast::node::Namespace const& node) const {
    return {{"node", "Namespace"}, {"name", node.name}, {"statements", list(node.statements)}};
  }
  json operator()(qor::compiler::ast::node::Instance const& node) const {
    return {{"node", "Instance"}, {"name", node.name}};
  }
  json operator()(qor::compiler::ast::node::PriorityGroup const& node) const {
    return {{"node", "PriorityGroup"}, {"statements", list(node.statements)}};
  }
  json operator()(qor::compiler::ast::node::Variable const& node) const {
    return {{"node", "Variable"}, {"name", node.name}, {"value", node.value}};
  }
  json operator()(qor::compiler::ast::node::AnnotationDefinition const& node) const {
    json entries = json::array();
    // Each entry becomes a two-element array [key, value]. A brace list whose first element is a
    // plain string builds an array here, not an object. The value is visited as a string, a
    // target, a target list or an attribute list.
    for (auto const& [key, value] : node.entries) {
      entries.push_back({key, boost::apply_visitor(*this, value)});
    }
    return {{"node", "AnnotationDefinition"},
            {"names", node.names},
            {"entries", entries},
            {"line", node.line}};
  }
  json operator()(qor::compiler::ast::node::StatementDecorator const& node) const {
    return {{"node", "StatementDecorator"},
            {"keyword", node.keyword},
            {"text", node.text},
            {"location", location(node.location)}};
  }

  // Values of annotation definitions.
  json operator()(std::string const& text) const { return text; }
  json operator()(qor::compiler::ast::node::AssignCaptureGroup const& node) const {
    return target(node);
  }
  json operator()(std::vector<qor::compiler::ast::node::AssignCaptureGroup> const& nodes) const {
    json result = json::array();
    for (auto const& node : nodes) result.push_back(target(node));
    return result;
  }
  json operator()(qor::AttributeList const& attributes) const { return pairs(attributes); }

  // Rule elements.
  json operator()(qor::compiler::ast::node::RuleCapture const& node) const {
    return {{"node", "RuleCapture"},
            {"elements", list(node.elements)},
            {"target", target(node.target)}};
  }
  json operator()(qor::compiler::ast::node::RuleToken const& node) const {
    // length stays null when the token has none. Otherwise it is [min, null], with max filled in
    // when an upper bound exists: len(2) gives [2,null] and len(2,3) gives [2,3].
    json length = nullptr;
    if (node.length) {
      length = {node.length->first, nullptr};
      if (node.length->second) length[1] = *node.length->second;
    }
    return {{"node", "RuleToken"},
            {"literal", optional(node.literal)},
            {"stem", optional(node.stem)},
            {"pos", optional(node.pos)},
            {"properties", node.properties},
            {"closure", node.closure},
            {"components", node.components},
            {"head", optional(node.head)},
            {"length", length},
            {"location", location(node.location)}};
  }
  json operator()(qor::compiler::ast::node::RuleConcept const& node) const {
    return {{"node", "RuleConcept"},
            {"uri", node.uri},
            {"attributes", pairs(node.attributes)},
            {"leading_marker", optional(node.leading_marker)},
            {"elements", list(node.elements)},
            {"trailing_marker", optional(node.trailing_marker)}};
  }
  json operator()(qor::compiler::ast::node::RuleGroup const& node) const {
    return {{"node", "RuleGroup"},
            {"elements", list(node.elements)},
            {"closure", node.closure},
            {"negated", node.negated}};
  }
  json operator()(qor::compiler::ast::node::RuleOperator const& node) const {
    // The operator is written as its underlying integer, so expected files depend on the order of
    // the enumerators.
    return {{"node", "RuleOperator"}, {"type", static_cast<int>(node.type)}};
  }

 private:
  // An absent string becomes JSON null rather than being left out, so each node of a kind has the
  // same set of fields.
  static json optional(boost::optional<std::string> const& text) {
    return text ? json(*text) : json(nullptr);
  }
  // Attributes are written as an array of [key, value] pairs rather than an object, which keeps
  // the list's order in the output.
  static json pairs(qor::AttributeList const& attributes) {
    json result = json::array();
    for (auto const& [key, value] : attributes) result.push_back({key, value});
    return result;
  }
  // Capture targets have no "node" field, only uri and attributes. They serve both capture bodies
  // and annotation-definition values.
  static json target(qor::compiler::ast::node::AssignCaptureGroup const& node) {
    return {{"uri", node.uri()}, {"attributes", pairs(node.attributes())}};
  }
  // The line comes from the iterator's position(), and the column from the index, looked up at the
  // underlying base iterator.
  json location(qor::compiler::SourceIterator position) const {
    return {position.position(), columns_.column(position.base())};
  }

  // The index is only read after construction, which is what lets every operator() be const.
  qor::compiler::ColumnIndex const columns_;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_AST_JSON_H_
