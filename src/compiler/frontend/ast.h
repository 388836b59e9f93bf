// The syntax tree of one rule source: plain value types (a copy is a deep
// copy, there are no parent links and no shared nodes) that the grammars fill
// and the later passes walk and rewrite, and the adaptor ast::Visitor through
// which a pass walks it.
//
// In every node the fields the grammars fill come first, in the order the
// grammars fill them (they are adapted as fusion sequences, in a header only
// grammar units include); bookkeeping fields follow, except RuleToken::id.
// Passes dispatch on the alternative index of Statement and RuleElement, so
// the order of the alternatives is fixed.

#ifndef ZENTAK_COMPILER_FRONTEND_AST_H_
#define ZENTAK_COMPILER_FRONTEND_AST_H_

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/optional.hpp>
#include <boost/variant.hpp>

#include "compiler/frontend/source_iterator.h"
#include "format/assign_capture_group.h"
#include "foundation/attribute_string.h"

namespace qor {

class IInputProvider;

namespace compiler {
namespace ast {
namespace node {

// Where a node's own text begins (after white space and comments); it knows
// its line. Nodes that keep one also keep its column, for diagnostics filed
// once the text is gone; columns are those of the file, from 1.
using Location = SourceIterator;

struct RuleOperator {
  // Only the values are fixed; stored in 32 bits.
  enum Type : std::int32_t {
    none = 0,          // the default; no text yields it
    gap = 1,           // ".."
    alternative = 2,   // "|"
    adjacent = 3,      // "%"
    shortest = 4,      // "%%"
    longest = 5,       // "%%%"
    gap_shortest = 6,  // ".?"
    any_gap = 7,       // "..."
  };
  Type type = none;
};

struct RuleToken {
  // A later item of the same kind replaces an earlier one.
  boost::optional<std::string> literal;
  boost::optional<std::string> stem;
  boost::optional<std::string> pos;
  std::set<std::string> properties;
  // Not adapted: set by the domain builder's id assignment.
  std::uint32_t id = 0;
  // Written directly after the token; empty when none.
  std::string closure;
  std::set<std::string> components;
  boost::optional<std::string> head;
  // Minimum and optional maximum.
  boost::optional<std::pair<std::int16_t, boost::optional<std::int16_t>>> length;
  Location location;
  std::int32_t column = 0;
};

struct RuleCapture;
struct RuleConcept;
struct RuleGroup;

// Operators stand right after the element they were written after; a list
// never starts with one and may end with one.
using RuleElement = boost::variant<boost::recursive_wrapper<RuleCapture>, RuleToken, RuleConcept,
                                   boost::recursive_wrapper<RuleGroup>, RuleOperator>;
using RuleElements = std::vector<RuleElement>;

struct RuleConcept {
  std::string uri;
  AttributeList attributes;
  // "*" when the nested list opens (leading) or closes (trailing) with "^".
  boost::optional<std::string> leading_marker;
  RuleElements elements;
  boost::optional<std::string> trailing_marker;
  std::uint32_t id = 0;
  // Of its name.
  Location location;
  std::int32_t column = 0;
};

struct RuleCapture {
  RuleElements elements;
  // An empty uri until unnamed captures are named after parsing.
  AssignCaptureGroup target;
  std::uint32_t id = 0;
};

struct RuleGroup {
  RuleElements elements;
  // Empty when none; a negated group has none.
  std::string closure;
  // Written "!(" ... ")".
  bool negated = false;
};

struct Rule {
  RuleCapture body;
  // Of the statement's first character.
  std::int32_t line = 0;
  std::int32_t column = 0;
};

struct LexiconEntry {
  std::string text;
  // The text after ":", empty without one.
  std::string value;
  Location location;
  std::int32_t column = 0;
  // Set by the lexicon input-stream pass, never by the parser.
  boost::optional<std::string> normalized;

  // The source line of the entry, from 1.
  std::int32_t line() const { return static_cast<std::int32_t>(location.position()); }
};

struct Lexicon {
  AttributeList attributes;
  std::vector<LexiconEntry> entries;
  AssignCaptureGroup target;
  // Of the statement's first character.
  std::int32_t line = 0;
  std::int32_t column = 0;
};

// Declared only: no grammar produces an instance statement.
struct AttributeDefinition {
  std::string name;
  AttributeList attributes;
};

struct Instance {
  std::string name;
  std::vector<AttributeDefinition> definitions;
};

struct Variable {
  std::string name;
  std::string value;
  // Of the statement's first character: a value's references are resolved
  // apart from the file, so their faults are filed here.
  std::int32_t line = 0;
  std::int32_t column = 0;
};

// The value of one entry of an annotation definition: a text, one target, a
// list of targets, or an attribute list.
using AttributeValue =
    boost::variant<std::string, AssignCaptureGroup, std::vector<AssignCaptureGroup>, AttributeList>;

struct AnnotationDefinition {
  std::string names;
  std::vector<std::pair<std::string, AttributeValue>> entries;
  // Of the statement's first character.
  std::int32_t line = 0;
  std::int32_t column = 0;
};

struct StatementDecorator {
  std::string keyword;
  std::string text;
  Location location;
  std::int32_t column = 0;
};

struct Namespace;
struct PriorityGroup;

using Statement =
    boost::variant<Lexicon, Rule, boost::recursive_wrapper<Namespace>, Instance,
                   boost::recursive_wrapper<PriorityGroup>, Variable, AnnotationDefinition,
                   StatementDecorator>;
using Statements = std::vector<Statement>;

struct Namespace {
  std::string name;
  Statements statements;
};

struct PriorityGroup {
  Statements statements;
};

struct Root {
  Statements statements;
};

}  // namespace node

namespace detail {

template <class T, class Node, class = void>
struct HasEnter : std::false_type {};
template <class T, class Node>
struct HasEnter<T, Node, decltype(void(std::declval<T&>().enter(std::declval<Node&>())))>
    : std::true_type {};

template <class T, class Node, class = void>
struct HasLeave : std::false_type {};
template <class T, class Node>
struct HasLeave<T, Node, decltype(void(std::declval<T&>().leave(std::declval<Node&>())))>
    : std::true_type {};

}  // namespace detail

// Walks statements and rule elements depth first, in source order, for the
// pass T. For each node kind T may supply `bool enter(Node const&)` (or a
// non-const Node& for the mutable walk), run before the children, which are
// walked only when it answers true, and `void leave(Node const&)`, run after
// them. Kinds T does not mention are walked through.
template <class T>
class Visitor : public boost::static_visitor<void> {
 public:
  explicit Visitor(T& pass) : pass_(pass) {}

  // Node is the node type, const-qualified for the constant walk.
  template <class Node>
  void operator()(Node& node) const {
    if (enter(node)) walk_children(node);
    leave(node);
  }

  void walk(node::Root const& root) const { walk_all(root.statements); }
  void walk(node::Root& root) const { walk_all(root.statements); }

 private:
  template <class Node>
  bool enter(Node& node) const {
    if constexpr (detail::HasEnter<T, Node>::value) {
      return pass_.enter(node);
    } else {
      return true;
    }
  }

  template <class Node>
  void leave(Node& node) const {
    if constexpr (detail::HasLeave<T, Node>::value) pass_.leave(node);
  }

  template <class List>
  void walk_all(List& list) const {
    for (auto& item : list) boost::apply_visitor(*this, item);
  }

  template <class Node>
  void walk_children(Node& node) const {
    using Plain = std::remove_const_t<Node>;
    if constexpr (std::is_same_v<Plain, node::Namespace> ||
                  std::is_same_v<Plain, node::PriorityGroup>) {
      walk_all(node.statements);
    } else if constexpr (std::is_same_v<Plain, node::Rule>) {
      (*this)(node.body);
    } else if constexpr (std::is_same_v<Plain, node::RuleCapture> ||
                         std::is_same_v<Plain, node::RuleConcept> ||
                         std::is_same_v<Plain, node::RuleGroup>) {
      walk_all(node.elements);
    }
  }

  T& pass_;
};

}  // namespace ast

// One parsed source kept for the passes after parsing.
struct ASTRootDescrption {
  // Where the source came from; it also names the source.
  std::shared_ptr<IInputProvider> input;
  ast::node::Root root;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_AST_H_
