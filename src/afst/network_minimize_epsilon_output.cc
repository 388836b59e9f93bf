// The minimisation of networks that output nothing (network_epsilon_output.h).

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "afst/minimize_instances.h"
#include "afst/network_epsilon_output.h"

namespace qor {
namespace afst {

namespace {

using fst::StdArc;
using fst::StdVectorFst;

// The order in which the transducer minimisation's label encoding numbers
// the labels of `net`: label-weight pairs in order of first occurrence,
// states in order, each state's arcs in order. Every weight is One, so a
// label stands for its pair; final weights get codes of their own.
std::unordered_map<int, int> label_ranks(const StdVectorFst& net) {
  std::unordered_map<int, int> ranks;
  for (int state = 0, n = net.NumStates(); state < n; ++state) {
    for (fst::ArcIterator<StdVectorFst> it(net, state); !it.Done(); it.Next()) {
      ranks.emplace(it.Value().ilabel, static_cast<int>(ranks.size()));
    }
  }
  return ranks;
}

// `net` renumbered breadth-first from its start, each state's arcs sorted
// by rank and followed in that order.
void renumber_breadth_first(StdVectorFst* net, const std::unordered_map<int, int>& ranks) {
  int const states = net->NumStates();
  std::vector<int> number(states, fst::kNoStateId);
  std::vector<int> order;
  order.reserve(states);
  number[net->Start()] = 0;
  order.push_back(net->Start());
  std::vector<StdArc> arcs;
  StdVectorFst result;
  result.ReserveStates(states);
  for (size_t next = 0; next < order.size(); ++next) {
    int const state = order[next];
    arcs.clear();
    for (fst::ArcIterator<StdVectorFst> it(*net, state); !it.Done(); it.Next()) {
      arcs.push_back(it.Value());
    }
    std::sort(arcs.begin(), arcs.end(), [&ranks](const StdArc& a, const StdArc& b) {
      return ranks.at(a.ilabel) < ranks.at(b.ilabel);
    });
    int const copy = result.AddState();
    result.SetFinal(copy, net->Final(state));
    result.ReserveArcs(copy, arcs.size());
    for (StdArc arc : arcs) {
      if (number[arc.nextstate] == fst::kNoStateId) {
        number[arc.nextstate] = static_cast<int>(order.size());
        order.push_back(arc.nextstate);
      }
      arc.nextstate = number[arc.nextstate];
      result.AddArc(copy, arc);
    }
  }
  result.SetStart(0);
  result.SetInputSymbols(net->InputSymbols());
  result.SetOutputSymbols(net->OutputSymbols());
  *net = result;
}

}  // namespace

void minimize_outputting_nothing(StdVectorFst* net) {
  std::unordered_map<int, int> const ranks = label_ranks(*net);
  copy_input_labels_to_output(net);
  fst::internal::AcceptorMinimize(net);
  clear_output_labels(net);
  if (net->Start() != fst::kNoStateId) renumber_breadth_first(net, ranks);
}

}  // namespace afst
}  // namespace qor
