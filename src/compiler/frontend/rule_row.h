// The key and the ATTRIBUTES text of a rule's rows in the domain file.
//
// Rule id, the key after "rule_" (and after "bitset_" for the pre-filter):
//
//   geo_$VOZ:0_places.zek__l012_rule:City{lNewl}
//   \ns/ \-- file id ---/ line   \ identity string (rule_print.h)
//
// with "$GRUUID:" + chain id + "-" + counter + "_" before the identity
// string for a rule of a chain (priority group). ATTRIBUTES:
//
//   captures=3,7;groups=2,5;;debug_info=geo/rules/places.zek:12;rt=1

#ifndef ZENTAK_COMPILER_FRONTEND_RULE_ROW_H_
#define ZENTAK_COMPILER_FRONTEND_RULE_ROW_H_

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "compiler/frontend/ast.h"

namespace qor {
namespace compiler {

// What a rule id is made of, before the identity string.
struct RuleMakeID {
  // Hexadecimal file index, "_", file name, "_" (0_places.zek_).
  std::string file_id;
  // The chain's id; empty outside a chain.
  std::string group_id;
  // Enclosing namespaces, outermost first.
  std::vector<std::string> const& namespaces;
  std::int32_t line;
  // The counter drawn for the rule (next_group_counter); written only with
  // a group id.
  std::int32_t group_counter;
};

// Each namespace and "_", "$VOZ:", file id, "_l", the line in at least
// three digits, "_", then for a rule of a chain "$GRUUID:", group id, "-",
// counter, "_".
std::ostream& operator<<(std::ostream& out, RuleMakeID const& id);

// The next value of the one counter that numbers the rules of chains in
// the whole process, 0 first. Safe from any thread: concurrent builds never
// draw the same value.
std::int32_t next_group_counter();

namespace collect_concept_and_captures {

// Element visitor state: the ids written into a rule's syntax tree (capture
// ids of its captures, its own included, and ids of its concept references).
struct Collector {
  std::set<std::uint32_t> captures;
  std::set<std::uint32_t> groups;

  bool enter(ast::node::RuleCapture const& capture);
  bool enter(ast::node::RuleConcept const& concept_ref);
};

// The ids ascending, separated by ",".
void stream_it(std::ostream& out, std::set<std::uint32_t> const& ids);
// "captures=", the captures, ";groups=", the groups, ";".
void stream_it(std::ostream& out, Collector const& collector);

}  // namespace collect_concept_and_captures

// The ATTRIBUTES text of the rule row of `rule`, whose ids are written in
// (rule_ids.h); `rt` is its matcher type (rule_matcher_type.h).
std::string rule_attributes(ast::node::Rule const& rule, std::string const& debug_id,
                            std::uint64_t rt);

// The last three "/"-separated components of `path` joined by "/", empty
// components left out: a/b/c/d.zek gives b/c/d.zek, geo.zek itself.
std::string get_debug_id(std::string const& path);

// Whether `key` is the rule or pre-filter row of a rule of the source whose
// file id is `file_id`: "rule_" or "bitset_" first, and the first "$VOZ:"
// followed by exactly the file id and "_l". Byte for byte, so 1_a.zek_ does
// not take the rows of 11_a.zek_, 1_A.zek_ or 1xa.zek_.
bool is_rule_row_of(std::string const& key, std::string const& file_id);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_RULE_ROW_H_
