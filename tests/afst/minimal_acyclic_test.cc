// The incremental minimal construction against OpenFst's algorithms: the
// minimal automaton of sorted words, and the earliest-output network of
// transducer paths against determinisation, minimisation and epsilon
// removal of their union (Builder::build(true)): the same states and arcs
// (support/network_shapes.h).

#include <gtest/gtest.h>

#include <fst/vector-fst.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

#include "afst/earliest_output.h"
#include "afst/minimal_acyclic.h"
#include "afst/network_algorithms.h"
#include "support/network_shapes.h"

namespace {

using qor::afst::EarliestOutputPaths;
using qor::afst::MinimalAcyclic;
using qor::afst::MinimalAcyclicBuilder;
using qor::afst::pair_label;
using Word = std::vector<std::uint64_t>;

std::size_t arc_count(fst::StdVectorFst const& net) {
  std::size_t arcs = 0;
  for (fst::StateIterator<fst::StdVectorFst> s(net); !s.Done(); s.Next()) {
    arcs += net.NumArcs(s.Value());
  }
  return arcs;
}

void expect_same_states(fst::StdVectorFst const& expected, fst::StdVectorFst const& actual) {
  EXPECT_EQ(actual.NumStates(), expected.NumStates());
  EXPECT_EQ(arc_count(actual), arc_count(expected));
  zentak_test::NetworkShapes shapes;
  EXPECT_TRUE(shapes.of(expected) == shapes.of(actual));
}

fst::StdVectorFst built(MinimalAcyclic const& automaton, std::uint64_t epsilon) {
  fst::StdVectorFst net;
  qor::afst::to_vector_fst(automaton, epsilon, &net);
  return net;
}

// A chain per path from a common start, each arc (input, output).
fst::StdVectorFst union_of_chains(
    std::vector<std::pair<std::vector<int>, std::vector<int>>> const& paths) {
  fst::StdVectorFst net;
  int const start = net.AddState();
  net.SetStart(start);
  for (auto const& [input, output] : paths) {
    int state = start;
    for (std::size_t i = 0; i < input.size(); ++i) {
      int const next = net.AddState();
      net.AddArc(state, fst::StdArc(input[i], output[i], 0, next));
      state = next;
    }
    net.SetFinal(state, 0);
  }
  return net;
}

TEST(MinimalAcyclicTest, MinimalAutomatonOfSortedWords) {
  std::mt19937 random(11);
  for (int round = 0; round < 40; ++round) {
    std::set<Word> words;
    int const count = 1 + static_cast<int>(random() % 300);
    for (int i = 0; i < count; ++i) {
      Word word(random() % 7);
      for (auto& label : word) label = pair_label(1 + random() % 3, 1 + random() % 2);
      words.insert(word);
    }
    MinimalAcyclicBuilder builder;
    std::vector<std::pair<std::vector<int>, std::vector<int>>> chains;
    for (Word const& word : words) {
      builder.add(word, 1);
      std::vector<int> in, out;
      for (auto const label : word) {
        in.push_back(static_cast<int>(qor::afst::input_of(label)));
        out.push_back(static_cast<int>(qor::afst::output_of(label)));
      }
      chains.emplace_back(in, out);
    }
    fst::StdVectorFst const direct = built(std::move(builder).finish(), pair_label(0, 0));
    fst::StdVectorFst reference = union_of_chains(chains);
    qor::afst::minimize_label_pairs(&reference);
    qor::afst::sort_by_input_label(&reference);
    expect_same_states(reference, direct);
  }
}

TEST(MinimalAcyclicTest, OrderAndFinalKinds) {
  Word const a{pair_label(1, 1)}, b{pair_label(2, 2)}, ab{pair_label(1, 1), pair_label(2, 2)};
  MinimalAcyclicBuilder builder;
  builder.add(a, 1);
  builder.add(a, 1);  // the same word again changes nothing
  EXPECT_THROW(builder.add(a, 2), std::invalid_argument);
  EXPECT_THROW(builder.add(b, 0), std::invalid_argument);
  builder.add(b, 1);
  EXPECT_THROW(builder.add(ab, 1), std::invalid_argument);  // before b
  EXPECT_THROW(builder.add(a, 1), std::invalid_argument);   // a prefix, too late
  EXPECT_EQ(std::move(builder).finish().states.size(), 2u);  // a and b end alike

  MinimalAcyclicBuilder kinds;
  kinds.add(a, 1);
  kinds.add(b, 2);
  EXPECT_EQ(std::move(kinds).finish().states.size(), 3u);  // ends of two kinds

  MinimalAcyclicBuilder none;
  MinimalAcyclic const empty = std::move(none).finish();
  ASSERT_EQ(empty.states.size(), 1u);
  EXPECT_EQ(empty.states[0].final_kind, 0u);
}

// Random functional paths, each an input and then an epsilon input for each
// output label: with epsilon inputs among the others and shared prefixes and
// suffixes. Half of the rounds end every input with a label of its own and
// write the outputs on the epsilons after it, as lexicon entries do after
// their text and end marker. A quarter let inputs be prefixes of others; a
// quarter share their ends and write their outputs anywhere, so that
// determinisation holds output back and writes some on subsequential arcs.
// Every round the direct build takes is compared.
TEST(MinimalAcyclicTest, EarliestOutputIsTheMinimisedUnion) {
  std::mt19937 random(5);
  int compared = 0;
  int subsequential_arcs = 0;
  for (int round = 0; round < 200; ++round) {
    std::map<std::vector<int>, std::vector<int>> function;
    int const count = 1 + static_cast<int>(random() % 60);
    int const mode = round % 4;  // 0: prefixes, 1: a shared end, 2 and 3: ends of their own
    for (int i = 0; i < count; ++i) {
      std::vector<int> input(1 + random() % 6);
      for (int& label : input) label = random() % 3 == 0 ? 0 : 2 + static_cast<int>(random() % 3);
      if (mode == 1) input.push_back(9);
      if (mode >= 2) input.push_back(10 + i);
      std::vector<int> output(mode == 0 && random() % 2 == 0 ? 0 : random() % 4);
      for (int& label : output) label = 2 + static_cast<int>(random() % (round % 2 == 0 ? 2 : 4));
      function[input] = output;  // one output per input before its epsilons
    }
    EarliestOutputPaths paths;
    std::vector<std::pair<std::vector<int>, std::vector<int>>> chains;
    for (auto const& [base, output] : function) {
      std::vector<int> input = base;
      input.insert(input.end(), output.size(), 0);
      std::vector<int> arcs(input.size(), 0);
      if (mode == 1) {
        // Anywhere on the path, in order.
        std::vector<size_t> at(input.size());
        for (size_t a = 0; a < at.size(); ++a) at[a] = a;
        std::shuffle(at.begin(), at.end(), random);
        at.resize(output.size());
        std::sort(at.begin(), at.end());
        for (size_t o = 0; o < output.size(); ++o) arcs[at[o]] = output[o];
      } else {
        std::copy(output.begin(), output.end(), arcs.end() - static_cast<long>(output.size()));
      }
      paths.add(std::vector<std::uint32_t>(input.begin(), input.end()),
                std::vector<std::uint32_t>(arcs.begin(), arcs.end()));
      chains.emplace_back(input, arcs);
    }
    MinimalAcyclic automaton;
    bool const direct_built = paths.build(&automaton);
    if (mode >= 2) {
      ASSERT_TRUE(direct_built);
    }
    if (!direct_built) continue;

    fst::StdVectorFst const united = union_of_chains(chains);
    fst::StdVectorFst reference;
    qor::afst::determinize_network(united, &reference, /*subsequential_label=*/1);
    qor::afst::sort_by_input_label(&reference);
    qor::afst::minimize_network(&reference);
    qor::afst::sort_by_input_label(&reference);
    qor::afst::remove_epsilon(&reference);
    qor::afst::sort_by_input_label(&reference);
    expect_same_states(reference, built(automaton, pair_label(0, 0)));
    ++compared;
    for (fst::StateIterator<fst::StdVectorFst> s(reference); !s.Done(); s.Next()) {
      for (fst::ArcIterator<fst::StdVectorFst> a(reference, s.Value()); !a.Done(); a.Next()) {
        if (a.Value().ilabel == 1) ++subsequential_arcs;
      }
    }
  }
  EXPECT_GT(compared, 170);
  EXPECT_GT(subsequential_arcs, 5);
}

TEST(MinimalAcyclicTest, PathsThatAreNoFunctionAreRefused) {
  EarliestOutputPaths paths;
  paths.add({2, 3}, {0, 4});
  paths.add({2, 3}, {0, 5});
  MinimalAcyclic automaton;
  EXPECT_FALSE(paths.build(&automaton));

  EarliestOutputPaths same;
  same.add({2, 3}, {0, 4});
  same.add({2, 3}, {0, 4});
  EXPECT_TRUE(same.build(&automaton));
  EXPECT_EQ(automaton.states.size(), 3u);

  // Output owed where the input ends inside another's.
  EarliestOutputPaths owed;
  owed.add({2}, {4});
  owed.add({2, 0}, {0, 5});
  EXPECT_FALSE(owed.build(&automaton));
}

}  // namespace
