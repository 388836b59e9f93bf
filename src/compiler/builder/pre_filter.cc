/*
 * Builds a rule's pre-filter row: a fresh builder owns the network, which is built minimised, has
 * its labels replaced in place, and gets the rule's first labels as attribute text.
 */
#include "compiler/builder/pre_filter.h"

#include "afst/builder.h"
#include "compiler/builder/label_replacement.h"
#include "compiler/builder/rule_bitset.h"
#include "compiler/builder/toplevel_arcs.h"

namespace qor {
namespace compiler {

PreFilter make_pre_filter(ast::node::Rule const& rule) {
  PreFilter row;
  row.builder = std::make_shared<afst::Builder>();
  make_bitset_fst(row.builder, rule);
  row.network = row.builder->build(true);
  replace_rule_ids(*row.network);
  row.attributes = tlb_attributes(toplevel_arcs_fst(rule));
  return row;
}

}  // namespace compiler
}  // namespace qor
