// Which runtime matcher runs a rule: type 2 ("FWRD", the forward matcher) for
// a plain forward sequence of tokens without repetition, concept references
// without nested elements, captures of the same and ".." operators where no
// capture follows a ".." directly; type 1 ("FSM", the transducer matcher) for
// everything else.

#ifndef ZENTAK_COMPILER_BUILDER_RULE_MATCHER_TYPE_H_
#define ZENTAK_COMPILER_BUILDER_RULE_MATCHER_TYPE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "compiler/frontend/ast.h"

namespace qor {
namespace compiler {
namespace rule {
namespace specialization {

// Visitor state of the classification.
struct Collector {
  std::uint64_t type = 2;
  // The last operator was ".." and no token or concept came after it.
  bool after_range = false;

  bool enter(ast::node::RuleToken const& token);
  bool enter(ast::node::RuleConcept const& concept_ref);
  bool enter(ast::node::RuleOperator const& op);
  bool enter(ast::node::RuleGroup const& group);
  bool enter(ast::node::RuleCapture const& capture);
};

// Visitor state of collect_ids.
struct IDCollector {
  std::vector<std::uint32_t> ids;

  bool enter(ast::node::RuleToken const& token);
  bool enter(ast::node::RuleConcept const& concept_ref);
  bool enter(ast::node::RuleOperator const& op);
};

// 1 or 2.
std::uint64_t rule_specialization_type(ast::node::Rule const& rule);

// "FSM" for 1, "FWRD" for 2, the empty text otherwise.
std::string const& specialization_type_name(std::uint64_t type);

// The ids of the body's tokens and concepts in visiting order, with the
// short-match label for operators none, ".." and "..."; the text is always
// empty.
std::pair<std::vector<std::uint32_t>, std::string> collect_ids(ast::node::Rule const& rule);

}  // namespace specialization
}  // namespace rule
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_RULE_MATCHER_TYPE_H_
