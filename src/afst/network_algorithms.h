// Plain entry points to OpenFst algorithms, each instantiated once, in
// translation units of its own (network_<algorithm>*.cc): OpenFst's
// determinisation, minimisation, epsilon-removal and replacement templates
// are expensive to compile, and one unit holding several of them took minutes
// in the sanitizer build. Every operation uses the quantisation delta
// kQuantisationDelta.

#ifndef ZENTAK_AFST_NETWORK_ALGORITHMS_H_
#define ZENTAK_AFST_NETWORK_ALGORITHMS_H_

#include "afst/fst_fwd.h"

namespace qor {
namespace afst {

inline constexpr float kQuantisationDelta = 1.0F / 1024.0F;

// Determinises `in` into `out` (replacing its contents, keeping its symbol
// tables), without pruning; `subsequential_label` goes on the arcs that carry
// a final state's remaining output.
void determinize_network(const fst::StdVectorFst& in, fst::StdVectorFst* out,
                         int subsequential_label);

// Minimises a deterministic network in place.
void minimize_network(fst::StdVectorFst* net);

// Removes epsilon arcs in place, without pruning, and connects the result.
void remove_epsilon(fst::StdVectorFst* net);

// Makes a lexicon transducer minimal even when it gives one input several
// outputs, which determinisation of the transducer itself refuses: removes
// epsilons, then determinises and minimises it as an acceptor of (input,
// output) label pairs. Symbol tables are kept.
void minimize_label_pairs(fst::StdVectorFst* net);

// The minimal deterministic network of the same strings as an epsilon-free
// network, its arcs sorted by input label: what a second Builder::build(true)
// gives such a network, up to the numbering of its states, without the
// steps that change nothing there.
void make_minimal(fst::StdVectorFst* net);

// Sorts every state's arcs by input label, so the network's input-label-
// sorted property holds and is known.
void sort_by_input_label(fst::StdVectorFst* net);

// Writes into `out` (replacing its contents) `root` with each arc labelled
// `nonterminal` replaced by `expansion`, with epsilon arcs at the joins. The
// root network itself has the label 1.
void replace_nonterminal(const fst::StdVectorFst& root, int nonterminal,
                         const fst::StdVectorFst& expansion, fst::StdVectorFst* out);

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_NETWORK_ALGORITHMS_H_
