// Whole-network operations of the builder: determinisation, minimisation,
// epsilon removal, the finishing build step and reversal. This is the one
// translation unit that instantiates OpenFst's determinisation and
// minimisation.

#include "afst/builder.h"

#include <fst/arcsort.h>
#include <fst/determinize.h>
#include <fst/encode.h>
#include <fst/minimize.h>
#include <fst/reverse.h>
#include <fst/rmepsilon.h>
#include <fst/vector-fst.h>

#include "afst/network_algorithms.h"

namespace qor {
namespace afst {

namespace {

constexpr float kQuantisationDelta = 1.0F / 1024.0F;

}  // namespace

void determinize_network(const fst::StdVectorFst& in, fst::StdVectorFst* out,
                         int subsequential_label) {
  fst::DeterminizeOptions<fst::StdArc> const options(
      kQuantisationDelta, fst::StdArc::Weight::Zero(), fst::kNoStateId, subsequential_label);
  fst::Determinize(in, out, options);
}

void minimize_network(fst::StdVectorFst* net) {
  fst::Minimize(net, static_cast<fst::StdVectorFst*>(nullptr), kQuantisationDelta);
}

void remove_epsilon(fst::StdVectorFst* net) {
  fst::RmEpsilon(net, /*connect=*/true, fst::StdArc::Weight::Zero(), fst::kNoStateId,
                 kQuantisationDelta);
}

void minimize_label_pairs(fst::StdVectorFst* net) {
  remove_epsilon(net);
  fst::EncodeMapper<fst::StdArc> pairs(fst::kEncodeLabels, fst::ENCODE);
  fst::Encode(net, &pairs);
  fst::StdVectorFst deterministic;
  fst::Determinize(*net, &deterministic,
                   fst::DeterminizeOptions<fst::StdArc>(kQuantisationDelta));
  minimize_network(&deterministic);
  fst::Decode(&deterministic, pairs);
  *net = deterministic;
}

void sort_by_input_label(fst::StdVectorFst* net) {
  fst::ArcSort(net, fst::ILabelCompare<fst::StdArc>());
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
