// The paths of the token encoder ("token_encoder" row): one path per token
// constraint of a domain's rules, ending in the constraint's token id, that
// the runtime's token encoder (matching/token_encoder.h) walks with each
// token. One symbol per arc, every output "eps", in this order:
//
//   [U+EF09 min [max]]          length: the numbers as code points
//   [U+EF01 literal U+EF07]     one arc per character, pattern syntax
//   [U+EF02 stem U+EF07]
//   [U+EF08 class]              a part of speech the table knows, else
//   [U+EF03 pos U+EF07]         spelt out
//   [U+EF04 name]...            properties, in byte order
//   [U+EF06 h-text U+EF07]
//   [U+EF05 c-text U+EF07]...   in byte order
//   U+EF00 id                   the id in decimal
//
//   push_token_path(encoder, token, 3);   // literal house, +nf:
//   // U+EF01 h o u s e U+EF07, U+EF04 "nf", U+EF00 "3"

#ifndef ZENTAK_COMPILER_BUILDER_TOKEN_PATHS_H_
#define ZENTAK_COMPILER_BUILDER_TOKEN_PATHS_H_

#include <cstdint>
#include <set>

#include "afst/fst_fwd.h"
#include "compiler/frontend/ast.h"

namespace qor {
namespace afst {
class Builder;
}  // namespace afst

namespace compiler {

// Opens a new path in `encoder`, pushes the token's symbols and `id`, and
// closes it; the encoder is built (determinised, minimised) later, once.
// Pushes nothing and returns false for a token that constrains nothing (the
// repetition suffix does not count). Texts go through the builder's pattern
// syntax (afst::add_formatted_string), whose errors pass through; a length
// in the surrogate range (a negative one) throws qor::FatalException.
bool push_token_path(afst::Builder& encoder, ast::node::RuleToken const& token, std::uint64_t id);

// Pushes the single arc U+EF00 followed by `id` in decimal : "eps".
void push_id(afst::Builder& encoder, std::uint64_t id);

// Takes the paths of the token ids `ids` out of the built encoder `encoder`
// (minimal, its symbols in its own tables), and every symbol that only they
// used out of its tables; what stays is minimal again, the other symbols
// keep their order. An encoder left without paths has no states.
void drop_token_paths(fst::StdVectorFst& encoder, std::set<std::uint64_t> const& ids);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_TOKEN_PATHS_H_
