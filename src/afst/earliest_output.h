// The lexicon network of a set of transducer paths, built directly as the
// network that OpenFst's pipeline gives for their union: transducer
// determinisation (epsilon read as an ordinary label), minimisation, then
// epsilon removal (Builder::build(true)). That pipeline's result depends only
// on the function from input label sequences to output label sequences that
// the paths define:
// - minimisation pushes the output towards the start, so after reading an
//   input prefix the network has written the longest common prefix of the
//   outputs of every path that continues it;
// - its string weights are then factored one label per arc: an arc writes the
//   first label of what is due and leaves the rest to the arcs after it, and
//   an arc with nothing due writes epsilon;
// - epsilon removal drops the arcs reading and writing epsilon, their source
//   taking the arcs and the finality of the states they lead to.
// Determinisation itself holds output back while several paths read the same
// input, and writes what a path still owes at its end on subsequential arcs,
// which then belong to the input; the words below follow it.
// Both the factored network and the words below are minimal over label pairs,
// so the incremental construction over the words, with the epsilon pair
// removed afterwards (to_vector_fst), is that network up to state numbering.

#ifndef ZENTAK_AFST_EARLIEST_OUTPUT_H_
#define ZENTAK_AFST_EARLIEST_OUTPUT_H_

#include <cstdint>
#include <vector>

#include "afst/minimal_acyclic.h"

namespace qor {
namespace afst {

class EarliestOutputPaths {
 public:
  // One path: the input and the output label of each of its arcs (epsilon,
  // 0, included: determinisation reads it as an input label like any other).
  // Both have the same length.
  void add(std::vector<std::uint32_t> const& input, std::vector<std::uint32_t> const& output);
  std::size_t size() const { return starts_.size(); }

  // The network described above, as a minimal automaton whose epsilon pair
  // is pair_label(0, 0). Determinisation writes on each arc at most the
  // first label that every path still reading the same input has read and
  // agrees on, and what a path's end still owes goes on arcs of the
  // subsequential label 1, one label each: those arcs become part of the
  // path's input. False, with nothing built, for two paths with the same
  // input and different outputs, which determinisation refuses, for a path
  // owing output where its input ends inside another's, and for inputs
  // holding label 1. The paths are released.
  bool build(MinimalAcyclic* out);

 private:
  struct Path {
    std::uint32_t input_begin, input_end, output_begin, output_end;
  };
  std::vector<Path> starts_;
  std::vector<std::uint32_t> inputs_;
  std::vector<std::uint32_t> outputs_;
  std::vector<std::uint32_t> output_arcs_;  // the index of the arc writing each output
};

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_EARLIEST_OUTPUT_H_
