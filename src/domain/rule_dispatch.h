// Placing the rules of a domain file into clusters. Rule ids carry their
// namespace and, for rules of a priority group, the group:
//
//   rule_grammar_sub_$VOZ:0_geo.zek__l001_$GRUUID:<uuid>-3_rule:City{...}
//        ^^^^^^^^^^^ namespace          ^^^^^^^^ group ("<uuid>-3")
//
// Rules arrive in URI order; consecutive rules of one namespace and group
// share a cluster.

#ifndef ZENTAK_DOMAIN_RULE_DISPATCH_H_
#define ZENTAK_DOMAIN_RULE_DISPATCH_H_

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "matching/rule_cluster.h"

struct sqlite3;

namespace qor {

// The namespace of a rule URI, the text between "rule_" and "_$VOZ:"; ""
// when the URI has no such form.
std::string get_namespace(std::string const& uri);
// The priority group of a rule URI, the text after "$GRUUID:" up to the
// next "_"; "" when there is none.
std::string get_priority_group(std::string const& uri);

using ClusterVector = std::vector<std::pair<std::string, RuleCollectionBase>>;

// Appends rules to the clusters of one namespace pass.
class RuleDispatcher {
 public:
  RuleDispatcher(std::string name_space, ClusterVector& clusters)
      : namespace_(std::move(name_space)), clusters_(clusters) {}

  // Appends the rule to the last cluster when it has the same key as the
  // previous rule ("<pass namespace>_<rule namespace>[_<group without its
  // last '-' part>]"); otherwise to a new cluster named after the pass: a
  // plain one whose collection name is the rule's namespace, or, for a
  // group, a priority group whose collection name is the key.
  void operator()(std::shared_ptr<RuleInterface> const& rule);

 private:
  std::string last_key_ = "invalid_namespace";
  std::string namespace_;
  ClusterVector& clusters_;
};

// The per-row callback of the rule listing: makes the rule of each row not
// loaded before and appends it to `rules`. With a namespace, rows of other
// namespaces are passed over: the row's namespace must be `name_space` or
// begin with `name_space` + "_" (the listing's LIKE pattern is wider: "_"
// stands for any character there, and case is ignored). Always true.
struct push_rule_fst {
  bool operator()(std::tuple<std::string, std::string> const& row) const;

  std::shared_ptr<sqlite3> db;
  RuleCollectionBase& rules;
  std::set<std::string>& loaded;
  // Empty for the pass that takes every row.
  std::string name_space;
};

}  // namespace qor

#endif  // ZENTAK_DOMAIN_RULE_DISPATCH_H_
