// Minimisation of label pairs: the one translation unit that instantiates
// OpenFst's label encoding. Determinisation and minimisation themselves are
// reached through their own units.

#include <fst/encode.h>
#include <fst/vector-fst.h>

#include "afst/network_algorithms.h"

namespace qor {
namespace afst {

void minimize_label_pairs(fst::StdVectorFst* net) {
  remove_epsilon(net);
  fst::EncodeMapper<fst::StdArc> pairs(fst::kEncodeLabels, fst::ENCODE);
  fst::Encode(net, &pairs);
  fst::StdVectorFst deterministic;
  determinize_network(*net, &deterministic, /*subsequential_label=*/0);
  minimize_network(&deterministic);
  fst::Decode(&deterministic, pairs);
  *net = deterministic;
}

}  // namespace afst
}  // namespace qor
