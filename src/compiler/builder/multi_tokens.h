// Splitting multi-word token patterns: a literal (or, without one, a stem)
// written with spaces, such as "New York", stands for one token pattern per
// word, because the runtime matches one token per label.
//
//   "New York"+   becomes   "New"+ "York"+

#ifndef ZENTAK_COMPILER_BUILDER_MULTI_TOKENS_H_
#define ZENTAK_COMPILER_BUILDER_MULTI_TOKENS_H_

#include <cstddef>

#include "compiler/frontend/ast.h"

namespace qor {
namespace compiler {
namespace detail {

// Splits every multi-word token in every element list of the rule (captures,
// groups and the inner patterns of concept references at any depth).
void expand_multi_tokens(ast::node::Rule& rule);

// Walks one element list, expanding its tokens and the lists nested in it.
void visit(ast::node::RuleElements& elements);

// When the token's literal holds a space, splits it at spaces (runs and
// edge spaces give no empty word): the token keeps the first word, and a
// copy of it (suffix, properties, stem and every other constraint included)
// per further word is inserted after `position`. Otherwise the stem is
// split the same way. A text of spaces only has no word and stays as it is.
// `token` is elements[position] and is invalid afterwards; returns the
// number of copies inserted.
std::size_t expand_multi_token(ast::node::RuleToken& token, ast::node::RuleElements& elements,
                               std::size_t position);

}  // namespace detail
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_MULTI_TOKENS_H_
