// The ids of a rule's captures, concepts and tokens: registering them with
// the build's id tables and writing them into the syntax tree, where the
// transducer generation reads them.
//
//   expand_multi_tokens(rule);   // multi_tokens.h, before any id exists
//   collect_ids(store, rule);
//   assign_ids(store, rule);

#ifndef ZENTAK_COMPILER_BUILDER_RULE_IDS_H_
#define ZENTAK_COMPILER_BUILDER_RULE_IDS_H_

#include <cstdint>

#include "compiler/frontend/ast.h"

namespace qor {
namespace compiler {

// The id tables of a build as the id passes reach them. Each table gives a
// new key the number of keys it holds plus 1 and a known key its number:
// tokens by their identity string, concepts by uri, captures by the uri of
// their target.
class RuleIdStore {
 public:
  virtual ~RuleIdStore() = default;

  // Register the element's key when it is new; return its id.
  virtual std::uint64_t add_token(ast::node::RuleToken const& token) = 0;
  virtual std::uint64_t add_concept(ast::node::RuleConcept const& concept_ref) = 0;
  // Registers the target's uri as a capture and as a concept; returns the
  // CONCEPT id.
  virtual std::uint64_t add_capture(ast::node::RuleCapture const& capture) = 0;

  // The id of an element registered before; for a capture, the concept id
  // of its uri.
  virtual std::uint64_t get_id(ast::node::RuleToken const& token) const = 0;
  virtual std::uint64_t get_id(ast::node::RuleConcept const& concept_ref) const = 0;
  virtual std::uint64_t get_id(ast::node::RuleCapture const& capture) const = 0;
};

// Registers the rule's capture, then every capture, concept reference and
// token of the rule, depth first in source order.
void collect_ids(RuleIdStore& store, ast::node::Rule const& rule);

// Writes the store's id of every capture, concept reference and token into
// its id field. Throws qor::FatalException "too many ids for the label
// encoding" for an id of 0x1000000 or more, which no label can carry.
void assign_ids(RuleIdStore const& store, ast::node::Rule& rule);

namespace detail {

// Element visitor state of collect_ids.
class IDCollector {
 public:
  explicit IDCollector(RuleIdStore& store) : store_(store) {}
  bool enter(ast::node::RuleCapture const& capture);
  bool enter(ast::node::RuleConcept const& concept_ref);
  bool enter(ast::node::RuleToken const& token);

 private:
  RuleIdStore& store_;
};

namespace aitt {

// Element visitor state of assign_ids.
class TokensVisitor {
 public:
  explicit TokensVisitor(RuleIdStore const& store) : store_(store) {}
  bool enter(ast::node::RuleCapture& capture);
  bool enter(ast::node::RuleConcept& concept_ref);
  bool enter(ast::node::RuleToken& token);

 private:
  RuleIdStore const& store_;
};

}  // namespace aitt
}  // namespace detail
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_RULE_IDS_H_
