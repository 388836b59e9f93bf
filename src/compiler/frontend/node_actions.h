// Semantic actions that store what an item of a grammar rule read into the
// node the rule builds (the rule's own attribute, the first of its context),
// for rules whose nodes are assembled piece by piece rather than by
// position. The item's value is moved from: the grammar library hands each
// action a value of its own. Grammar units only (Qi).
//
//   capture_ = lit('{') > +element_[AppendTo<&RuleCapture::elements>()] > lit('}');

#ifndef ZENTAK_COMPILER_FRONTEND_NODE_ACTIONS_H_
#define ZENTAK_COMPILER_FRONTEND_NODE_ACTIONS_H_

#include <utility>

#include <boost/fusion/include/at_c.hpp>

namespace qor {
namespace compiler {

template <class Context>
auto& node_of(Context& context) {
  return boost::fusion::at_c<0>(context.attributes);
}

// The node itself becomes the value.
struct SetNode {
  template <class Value, class Context>
  void operator()(Value& value, Context& context, bool& /*pass*/) const {
    node_of(context) = std::move(value);
  }
};

// Field (a pointer to member) becomes the value.
template <auto Field>
struct SetField {
  template <class Value, class Context>
  void operator()(Value& value, Context& context, bool& /*pass*/) const {
    node_of(context).*Field = std::move(value);
  }
};

// Field of the value (a node of the same type) becomes Field of the node.
template <auto Field>
struct TakeField {
  template <class Value, class Context>
  void operator()(Value& value, Context& context, bool& /*pass*/) const {
    node_of(context).*Field = std::move(value.*Field);
  }
};

// The value is appended to the list Field.
template <auto Field>
struct AppendTo {
  template <class Value, class Context>
  void operator()(Value& value, Context& context, bool& /*pass*/) const {
    (node_of(context).*Field).emplace_back(std::move(value));
  }
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_NODE_ACTIONS_H_
