// Semantic actions that store what an item of a grammar rule read into the
// node the rule builds (the rule's own attribute, the first of its context),
// for rules whose nodes are assembled piece by piece rather than by
// position. The item's value is moved from: the grammar library hands each
// action a value of its own. Grammar units only (Qi).
//
//   capture_ = lit('{') > +element_[AppendTo<&RuleCapture::elements>()] > lit('}');

#ifndef ZENTAK_COMPILER_FRONTEND_NODE_ACTIONS_H_
#define ZENTAK_COMPILER_FRONTEND_NODE_ACTIONS_H_

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include <boost/fusion/include/at_c.hpp>

namespace qor {
namespace compiler {

// Appends `value` to `list`, moving the elements when the list grows: a
// vector copies them instead unless their move constructor is noexcept, and
// that of a variant with a recursive_wrapper alternative (statements, rule
// elements) is not, so every growth would copy whole subtrees.
template <class T, class Value>
void append_moving(std::vector<T>& list, Value&& value) {
  if (list.size() == list.capacity()) {
    std::vector<T> grown;
    grown.reserve(std::max<std::size_t>(4, list.capacity() * 2));
    for (T& item : list) grown.emplace_back(std::move(item));
    list.swap(grown);
  }
  list.emplace_back(std::forward<Value>(value));
}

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
    append_moving(node_of(context).*Field, std::move(value));
  }
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_NODE_ACTIONS_H_
