#include "afst/canonical_arc_order.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <fst/symbol-table.h>
#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/walk_order.h"

namespace {

using ::testing::ElementsAre;

struct ArcSpec {
  int from;
  const char* input;
  const char* output;
  int to;
};

// States 0 to 7; 3 is final. From the start, arcs of every group of the
// order; two arcs "c" with the same output whose targets differ only in
// what follows them.
std::vector<ArcSpec> const kArcs = {
    {0, "b", "eps", 1},  {0, "a", "x", 2},    {0, "eps", "y", 3},       {0, "#end1", "eps", 3},
    {0, "ab", "eps", 3}, {0, "??", "eps", 3}, {0, ":alpha:", "eps", 3}, {0, "é", "eps", 3},
    {0, " ", "eps", 3},  {0, "a", "w", 4},    {0, "c", "eps", 5},       {0, "c", "eps", 6},
    {1, "q", "eps", 3},  {2, "q", "eps", 3},  {4, "q", "eps", 3},       {5, "z", "eps", 3},
    {6, "y", "eps", 3},  {7, "q", "eps", 3},
};

std::vector<std::string> symbols() {
  std::vector<std::string> texts;
  for (ArcSpec const& arc : kArcs) {
    texts.push_back(arc.input);
    texts.push_back(arc.output);
  }
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  texts.erase(std::find(texts.begin(), texts.end(), "eps"));
  return texts;
}

// The network of kArcs with "eps" at key 0 and the other symbols at keys
// in `texts` order, state s numbered `state[s]`, arcs added in kArcs order
// or the reverse.
std::unique_ptr<fst::StdVectorFst> network(std::vector<std::string> const& texts,
                                           std::vector<int> const& state, bool reverse) {
  fst::SymbolTable table("t");
  table.AddSymbol("eps");
  for (std::string const& text : texts) table.AddSymbol(text);
  auto net = std::make_unique<fst::StdVectorFst>();
  net->SetInputSymbols(&table);
  net->SetOutputSymbols(&table);
  for (size_t i = 0; i < state.size(); ++i) net->AddState();
  net->SetStart(state[0]);
  net->SetFinal(state[3], fst::StdArc::Weight::One());
  std::vector<ArcSpec> arcs = kArcs;
  if (reverse) std::reverse(arcs.begin(), arcs.end());
  for (ArcSpec const& arc : arcs) {
    net->AddArc(state[arc.from], fst::StdArc(table.Find(arc.input), table.Find(arc.output),
                                             fst::StdArc::Weight::One(), state[arc.to]));
  }
  return net;
}

std::vector<std::string> start_arcs(fst::StdVectorFst const& net) {
  std::vector<std::string> arcs;
  for (fst::ArcIterator<fst::StdVectorFst> it(net, net.Start()); !it.Done(); it.Next()) {
    std::string const next =
        net.NumArcs(it.Value().nextstate) == 0
            ? ""
            : net.InputSymbols()->Find(
                  fst::ArcIterator<fst::StdVectorFst>(net, it.Value().nextstate).Value().ilabel);
    arcs.push_back(net.InputSymbols()->Find(it.Value().ilabel) + ":" +
                   net.OutputSymbols()->Find(it.Value().olabel) + "/" + next);
  }
  return arcs;
}

// The same network with other symbol keys, state numbers and arc order
// gives one order: nothing first, then what reads more or other than one
// character, then single characters by code point; by output text within
// one input, and by what follows where the texts are the same.
TEST(CanonicalArcOrderTest, OneOrderWhateverTheNumbering) {
  std::vector<std::string> texts = symbols();
  auto const first = network(texts, {0, 1, 2, 3, 4, 5, 6, 7}, false);
  std::reverse(texts.begin(), texts.end());
  auto const second = network(texts, {7, 3, 5, 0, 6, 2, 1, 4}, true);
  ASSERT_NE(zentak_test::walk_order(*first), zentak_test::walk_order(*second));

  qor::afst::sort_arcs_canonically(first.get());
  qor::afst::sort_arcs_canonically(second.get());
  EXPECT_THAT(start_arcs(*first),
              ElementsAre("eps:y/", "#end1:eps/", ":alpha::eps/", "??:eps/", "ab:eps/", " :eps/",
                          "a:w/q", "a:x/q", "b:eps/q", "c:eps/y", "c:eps/z", "é:eps/"));
  EXPECT_EQ(zentak_test::walk_order(*first), zentak_test::walk_order(*second));
  // Still the network it was: state 7, unreachable, keeps its arc.
  EXPECT_EQ(first->NumArcs(7), 1u);
}

}  // namespace
