// The acceptor paths for networks that output nothing against OpenFst's
// transducer algorithms they replace: the same network to the state, arc
// and arc order, over random networks shaped like the rule compiler's (labels
// with epsilon among them, cycles, several final states).

#include "afst/network_epsilon_output.h"

#include <fst/arcsort.h>
#include <fst/vector-fst.h>
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "afst/determinize_instances.h"
#include "afst/minimize_instances.h"
#include "afst/network_algorithms.h"

namespace {

using fst::StdArc;
using fst::StdVectorFst;

// Label 0 is epsilon; the negative one is what the builder writes between
// the members of unordered groups.
constexpr int kLabels[] = {0, 0, 3, 4, 5, 7, 0x10000005, static_cast<int>(0x80000000U)};

// Draws 2 to 11 states with start 0. The last state is always final and the others are final one
// time in three; each state gets up to three arcs, whose output label is always 0. When cyclic is
// false, each target is pushed past its source and targets beyond the last state are dropped, so
// arcs only go forward.
StdVectorFst random_network(std::mt19937& random, bool cyclic) {
  StdVectorFst net;
  int const states = 2 + static_cast<int>(random() % 10);
  for (int i = 0; i < states; ++i) net.AddState();
  net.SetStart(0);
  for (int state = 0; state < states; ++state) {
    if (random() % 3 == 0 || state == states - 1) net.SetFinal(state, StdArc::Weight::One());
    int const arcs = static_cast<int>(random() % 4);
    for (int i = 0; i < arcs; ++i) {
      int target = static_cast<int>(random() % states);
      if (!cyclic && target <= state) target = state + 1 + static_cast<int>(random() % states);
      if (target >= states) continue;
      int const label = kLabels[random() % (sizeof(kLabels) / sizeof(kLabels[0]))];
      net.AddArc(state, StdArc(label, 0, StdArc::Weight::One(), target));
    }
  }
  // A label-3 arc from the start to the last, final state gives every network an accepted path.
  net.AddArc(0, StdArc(3, 0, StdArc::Weight::One(), states - 1));
  return net;
}

// Lists states in id order and arcs in stored order, so equal text means the same start, finals,
// states, arcs and arc order.
std::string text(const StdVectorFst& net) {
  std::ostringstream out;
  out << "start " << net.Start() << '\n';
  for (int state = 0; state < net.NumStates(); ++state) {
    out << state << (net.Final(state) == StdArc::Weight::Zero() ? "" : " final") << ':';
    for (fst::ArcIterator<StdVectorFst> it(net, state); !it.Done(); it.Next()) {
      StdArc const& arc = it.Value();
      out << ' ' << arc.ilabel << '/' << arc.olabel << "->" << arc.nextstate;
    }
    out << '\n';
  }
  return out.str();
}

TEST(NetworkEpsilonOutputTest, DeterminisedAndMinimisedAsTheTransducerAlgorithmsDo) {
  std::mt19937 random(17);
  int minimised_smaller = 0;
  for (int round = 0; round < 3000; ++round) {
    StdVectorFst const net = random_network(random, round % 2 == 0);
    ASSERT_TRUE(qor::afst::outputs_nothing(net));

    StdVectorFst expected;
    // The reference is OpenFst's transducer Determinize, given the same delta and subsequential
    // label 1 as determinize_network, with no weight threshold and no state limit.
    fst::Determinize(net, &expected,
                     fst::DeterminizeOptions<StdArc>(qor::afst::kQuantisationDelta,
                                                     StdArc::Weight::Zero(), fst::kNoStateId, 1));
    StdVectorFst determinised;
    qor::afst::determinize_network(net, &determinised, 1);
    ASSERT_EQ(text(determinised), text(expected)) << "round " << round << "\n" << text(net);

    // Both minimisers start from this input-sorted copy of the determinised network.
    fst::ArcSort(&expected, fst::ILabelCompare<StdArc>());
    StdVectorFst minimised = expected;
    // The null second network keeps the whole result in expected.
    fst::Minimize(&expected, static_cast<StdVectorFst*>(nullptr), qor::afst::kQuantisationDelta);
    qor::afst::minimize_network(&minimised);
    ASSERT_EQ(text(minimised), text(expected)) << "round " << round << "\n" << text(determinised);
    // Counts the rounds in which minimisation removed states.
    if (minimised.NumStates() < determinised.NumStates()) ++minimised_smaller;
  }
  // The rounds must exercise minimisation, not only copy networks through.
  EXPECT_GT(minimised_smaller, 300);
}

// One arc with a non-zero output label, or a final weight other than One, is enough to make
// outputs_nothing false.
TEST(NetworkEpsilonOutputTest, NetworksWithOutputsOrWeightsAreNotTaken) {
  StdVectorFst net;
  net.AddState();
  net.AddState();
  net.SetStart(0);
  net.SetFinal(1, StdArc::Weight::One());
  net.AddArc(0, StdArc(3, 0, StdArc::Weight::One(), 1));
  EXPECT_TRUE(qor::afst::outputs_nothing(net));
  net.AddArc(0, StdArc(4, 4, StdArc::Weight::One(), 1));
  EXPECT_FALSE(qor::afst::outputs_nothing(net));
  StdVectorFst weighted;
  weighted.AddState();
  weighted.SetStart(0);
  weighted.SetFinal(0, StdArc::Weight(2.0F));
  EXPECT_FALSE(qor::afst::outputs_nothing(weighted));
}

}  // namespace
