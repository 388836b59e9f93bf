// The network of an unordered group: its members, each exactly once, in any
// order, with the same glue between consecutive members. Built directly, as a
// network whose states know which members are done (2^n of them for n
// members, each member copied once per set of members done before it), not
// as the union of the n! orders written out.
//
//   std::shared_ptr<fst::StdVectorFst> net = any_order_network(members, glue);
//
// The result joins the parts with epsilon arcs and is neither determinised
// nor minimised: what the rule compiler builds from it is, and a network of
// the members' copies is far smaller than its determinised form when members
// overlap (a member of any tokens, or the glue of any tokens, can read what
// every other member reads).

#ifndef ZENTAK_AFST_ANY_ORDER_NETWORK_H_
#define ZENTAK_AFST_ANY_ORDER_NETWORK_H_

#include <memory>
#include <vector>

#include "afst/fst_fwd.h"

namespace qor {
namespace afst {

// What goes between two members.
struct Glue {
  // The label of the glue arc (output epsilon); 0 for no glue.
  int label = 0;
  // Any number of glue arcs (none included) rather than exactly one.
  bool repeated = false;
};

// The members' networks must have weights One and output only epsilon; a
// member without states stands for the empty string, as concatenating it
// does nothing. At most 16 members.
std::shared_ptr<fst::StdVectorFst> any_order_network(
    const std::vector<const fst::StdVectorFst*>& members, Glue glue);

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_ANY_ORDER_NETWORK_H_
