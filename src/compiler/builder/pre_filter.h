// The pre-filter row of a rule ("bitset_" + rule id): the pre-filter
// network (rule_bitset.h) with its labels replaced, and the first labels
// (toplevel_arcs.h) as its attribute text.
//
//   PreFilter const row = make_pre_filter(rule);
//   store_fsm(*row.network, db, "bitset_" + id, row.attributes);

#ifndef ZENTAK_COMPILER_BUILDER_PRE_FILTER_H_
#define ZENTAK_COMPILER_BUILDER_PRE_FILTER_H_

#include <memory>
#include <string>

#include "afst/fst_fwd.h"
#include "compiler/frontend/ast.h"

namespace qor {
namespace afst {
class Builder;
}  // namespace afst

namespace compiler {

struct PreFilter {
  // Owns `network`.
  std::shared_ptr<afst::Builder> builder;
  // Built with minimisation; TK and CNCPT labels.
  fst::StdVectorFst* network = nullptr;
  // {"tlb":[...]}
  std::string attributes;
};

// The rule's ids must be written in (rule_ids.h). Errors as for
// make_bitset_fst and replace_rule_ids.
PreFilter make_pre_filter(ast::node::Rule const& rule);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_PRE_FILTER_H_
