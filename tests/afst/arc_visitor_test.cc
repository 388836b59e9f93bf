/*
 * Checks that travers calls visit for the start state's arcs first and then for the other states
 * in ascending order. It also checks that edits made to the arc passed by reference end up in the
 * network.
 */
#include "afst/arc_visitor.h"

#include <fst/vector-fst.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Records "state:label" per arc and doubles every label it sees.
class Doubler : public qor::afst::Visitor {
 public:
  using Visitor::Visitor;
  using Visitor::visit;

  // Doubling the label makes each write visible when the arcs are read back afterwards.
  void visit(int state, fst::StdArc& arc) override {
    seen.push_back(std::to_string(state) + ":" + std::to_string(arc.ilabel));
    arc.ilabel *= 2;
  }

  std::vector<std::string> seen;
};

TEST(ArcVisitorTest, StartStateFirstThenAscendingAndEditsInPlace) {
  fst::StdVectorFst net;
  for (int i = 0; i < 3; ++i) net.AddState();
  net.SetStart(2);
  net.AddArc(2, fst::StdArc(1, 0, fst::TropicalWeight::One(), 0));
  net.AddArc(2, fst::StdArc(2, 0, fst::TropicalWeight::One(), 1));
  net.AddArc(0, fst::StdArc(3, 0, fst::TropicalWeight::One(), 1));
  net.AddArc(1, fst::StdArc(4, 0, fst::TropicalWeight::One(), 1));
  net.SetFinal(1, fst::TropicalWeight::One());

  Doubler doubler(net);
  doubler.travers();
  // State 2 is the start, so its two arcs come first, followed by states 0 and 1; state 2 is not
  // visited again.
  EXPECT_EQ(doubler.seen, (std::vector<std::string>{"2:1", "2:2", "0:3", "1:4"}));
  std::vector<int> labels;
  for (int s : {2, 0, 1}) {
    for (fst::ArcIterator<fst::StdVectorFst> arc(net, s); !arc.Done(); arc.Next()) {
      labels.push_back(arc.Value().ilabel);
    }
  }
  EXPECT_EQ(labels, (std::vector<int>{2, 4, 6, 8}));
}

TEST(ArcVisitorTest, NetworksWithoutStartOrStates) {
  fst::StdVectorFst empty;
  Doubler none(empty);
  none.travers();
  EXPECT_TRUE(none.seen.empty());

  // States without a start state are still visited.
  fst::StdVectorFst startless;
  startless.AddState();
  // The self-loop on state 0 is reported exactly once.
  startless.AddArc(0, fst::StdArc(5, 0, fst::TropicalWeight::One(), 0));
  Doubler all(startless);
  all.travers();
  EXPECT_EQ(all.seen, (std::vector<std::string>{"0:5"}));
}

}  // namespace
