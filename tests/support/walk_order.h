// A network as a depth-first walk from its start meets it: states numbered
// in the order they are first reached, each state's arcs in stored order
// with their labels as text. Two networks give the same text exactly when
// they are the same up to the numbering of states and symbols and every
// walk tries their arcs in the same order.
//
//   EXPECT_EQ(zentak_test::walk_order(*a), zentak_test::walk_order(*b));
//
// One line per reachable state, in that order:
// "<n>[ final]: <input>:<output>-><target> ...".

#ifndef ZENTAK_TESTS_SUPPORT_WALK_ORDER_H_
#define ZENTAK_TESTS_SUPPORT_WALK_ORDER_H_

#include <fst/vector-fst.h>

#include <string>
#include <utility>
#include <vector>

namespace zentak_test {

inline std::string walk_order(fst::StdVectorFst const& net) {
  if (net.Start() == fst::kNoStateId) return "";
  std::vector<int> number(static_cast<size_t>(net.NumStates()), -1);
  std::vector<int> reached;
  // (state, arcs of it already followed)
  std::vector<std::pair<int, size_t>> stack;
  auto const reach = [&](int state) {
    number[static_cast<size_t>(state)] = static_cast<int>(reached.size());
    reached.push_back(state);
    stack.emplace_back(state, 0);
  };
  reach(net.Start());
  while (!stack.empty()) {
    auto& [state, followed] = stack.back();
    if (followed == net.NumArcs(state)) {
      stack.pop_back();
      continue;
    }
    fst::ArcIterator<fst::StdVectorFst> it(net, state);
    it.Seek(followed++);
    int const target = it.Value().nextstate;
    if (number[static_cast<size_t>(target)] < 0) reach(target);
  }
  auto const text = [](fst::SymbolTable const* table, int label) {
    return table == nullptr ? std::to_string(label) : table->Find(label);
  };
  std::string lines;
  for (int const state : reached) {
    lines += std::to_string(number[static_cast<size_t>(state)]);
    if (net.Final(state) != fst::StdArc::Weight::Zero()) lines += " final";
    lines += ":";
    for (fst::ArcIterator<fst::StdVectorFst> it(net, state); !it.Done(); it.Next()) {
      fst::StdArc const& arc = it.Value();
      lines += " " + text(net.InputSymbols(), arc.ilabel) + ":" +
               text(net.OutputSymbols(), arc.olabel) + "->" +
               std::to_string(number[static_cast<size_t>(arc.nextstate)]);
    }
    lines += "\n";
  }
  return lines;
}

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_WALK_ORDER_H_
