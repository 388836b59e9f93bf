// Networks of the size domain compiles build. Minimising one of more than
// about 270,000 states runs into OpenFst's own signed overflow in
// fst/factor-weight.h, which the sanitizer build suppresses for the test runs
// (docs/transducer-errors.md): without the suppression this test ends with
// the sanitizer's report.

#include <fst/vector-fst.h>
#include <gtest/gtest.h>

#include "afst/network_algorithms.h"

namespace {

TEST(LargeNetworkTest, MinimisesATransducerOfMoreThan270000States) {
  // A chain that maps 1^k to 2^k for every k up to n (every state final, so
  // no output is pushed along it), and a second path from its start, 3:3, to
  // a state that minimisation must merge with the chain's end.
  constexpr int kArcs = 300000;
  fst::StdVectorFst chain;
  chain.ReserveStates(kArcs + 2);
  for (int state = 0; state <= kArcs + 1; ++state) chain.AddState();
  chain.SetStart(0);
  for (int state = 0; state < kArcs; ++state) {
    chain.AddArc(state, fst::StdArc(1, 2, fst::StdArc::Weight::One(), state + 1));
  }
  chain.AddArc(0, fst::StdArc(3, 3, fst::StdArc::Weight::One(), kArcs + 1));
  for (int state = 0; state <= kArcs + 1; ++state) {
    chain.SetFinal(state, fst::StdArc::Weight::One());
  }

  qor::afst::minimize_network(&chain);

  EXPECT_EQ(chain.NumStates(), kArcs + 1);
  size_t arcs = 0;
  for (int state = 0; state < chain.NumStates(); ++state) arcs += chain.NumArcs(state);
  EXPECT_EQ(arcs, static_cast<size_t>(kArcs) + 1);
}

}  // namespace
