// One order for the arcs of every state of a lexicon network, which depends
// only on the paths the network holds, not on how it was built.
//
// The lookups walk a state's arcs depth first in the stored order (afst.h,
// arc_matcher.h), and a walk that finds more matches than its collector
// keeps stops early: which matches survive then depends on that order.
// Networks built from the same entries by different roads (the direct
// construction, or buckets united in whatever order their files come) are
// the same up to the numbering of their states and symbols, so ordering the
// arcs by the texts of their symbols gives every road one walk.
//
//   builder.build(true);
//   qor::afst::sort_arcs_canonically(&builder.network());
//
// The order of a state's arcs:
//   1. arcs that read nothing: epsilon, then markers ("#end1", ...), so
//      that the matches ending at a state are found before longer ones, as
//      the lookups promise;
//   2. arcs that read text other than one literal character (literals of
//      several characters, "??", character classes), and symbols the walk
//      never takes;
//   3. arcs that read one literal character, by code point: the block that
//      the walk table sorts and indexes (afst.h) is already in its order.
// Within a group by input text, then by output text (epsilon first), each
// compared byte by byte. Arcs with the same texts (epsilon removal leaves
// such states) follow what their targets lead to: finality, then their arcs
// in this order and their targets, compared depth first. A network without
// symbol tables is ordered by label numbers, epsilon first.

#ifndef ZENTAK_AFST_CANONICAL_ARC_ORDER_H_
#define ZENTAK_AFST_CANONICAL_ARC_ORDER_H_

#include "afst/fst_fwd.h"

namespace qor {
namespace afst {

void sort_arcs_canonically(fst::StdVectorFst* network);

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_CANONICAL_ARC_ORDER_H_
