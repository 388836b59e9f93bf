// The arcs a network's strings can begin with, read off the network as it is
// built (epsilon arcs and all), without determinising, minimising and
// removing epsilons first: the arcs that leave the start of the finished
// network carry exactly these labels.

#ifndef ZENTAK_AFST_FIRST_ARCS_H_
#define ZENTAK_AFST_FIRST_ARCS_H_

#include <vector>

#include "afst/fst_fwd.h"

namespace qor {
namespace afst {

// One arc per label that begins a string the network accepts: an arc with a
// label other than epsilon, reached from the start over epsilon arcs, that
// leads to a state from which a final state can be reached. In ascending
// label order.
std::vector<fst::StdArc> first_arcs(const fst::StdVectorFst& net);

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_FIRST_ARCS_H_
