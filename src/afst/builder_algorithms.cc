// Whole-network operations of the builder: determinisation, minimisation,
// epsilon removal, the finishing build step, reversal and arc sorting. The
// expensive algorithms are instantiated in their own units
// (network_algorithms.h); this one only calls them.

#include "afst/builder.h"

#include <fst/arcsort.h>
#include <fst/reverse.h>
#include <fst/vector-fst.h>

#include "afst/network_algorithms.h"

namespace qor {
namespace afst {

void sort_by_input_label(fst::StdVectorFst* net) {
  fst::ArcSort(net, fst::ILabelCompare<fst::StdArc>());
}

void make_minimal(fst::StdVectorFst* net) {
  sort_by_input_label(net);
  uint64_t const deterministic = fst::kIDeterministic;
  if (net->Properties(deterministic, true) != deterministic) {
    fst::StdVectorFst determinised;
    determinize_network(*net, &determinised, /*subsequential_label=*/1);
    *net = determinised;
  }
  minimize_network(net);
  sort_by_input_label(net);
}

void Builder::determinize() {
  std::shared_ptr<fst::StdVectorFst> out = newNetwork();
  determinize_network(network(), out.get(), /*subsequential_label=*/1);
  give_tables(*out);
  current->network = std::move(out);
}

void Builder::minimize() { minimize_network(&network()); }

void Builder::removeEpsilon() { remove_epsilon(&network()); }

fst::StdVectorFst* Builder::build(bool minimize) {
  setProperties();
  determinize();
  if (minimize) {
    setProperties();
    this->minimize();
    setProperties();
    removeEpsilon();
  }
  setProperties();
  return current->network.get();
}

void Builder::reverse() {
  std::shared_ptr<fst::StdVectorFst> out = newNetwork();
  fst::Reverse(network(), out.get());
  give_tables(*out);
  current->network = std::move(out);
}

void Builder::invert() { std::swap(lower_table, upper_table); }

}  // namespace afst
}  // namespace qor
