// Structural comparison of acyclic networks whose states may have several
// arcs with the same labels (epsilon removal leaves such states, where
// fst::Isomorphic gives up). A state's shape is its finality and the
// multiset of its arcs as (input text, output text, shape of the target);
// two networks with the same count of every shape, and starts of the same
// shape, have the same states and arcs up to numbering. Labels are compared
// by their texts in the networks' tables (by number without tables).
//
//   zentak_test::NetworkShapes shapes;
//   EXPECT_EQ(shapes.of(expected), shapes.of(actual));

#ifndef ZENTAK_TESTS_SUPPORT_NETWORK_SHAPES_H_
#define ZENTAK_TESTS_SUPPORT_NETWORK_SHAPES_H_

#include <fst/vector-fst.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace zentak_test {

class NetworkShapes {
 public:
  struct Counted {
    int start = -1;
    std::map<int, int> counts;  // shape to the number of states of that shape
    bool operator==(Counted const& other) const {
      return start == other.start && counts == other.counts;
    }
  };

  // Shapes are numbered across every network passed to this object, so the
  // results of two calls compare. A cycle throws std::invalid_argument.
  Counted of(fst::StdVectorFst const& net) {
    std::vector<int> shape(static_cast<size_t>(net.NumStates()), kUnknown);
    Counted counted;
    for (int s = 0; s < net.NumStates(); ++s) ++counted.counts[shape_of(net, s, shape)];
    if (net.Start() != fst::kNoStateId) counted.start = shape[static_cast<size_t>(net.Start())];
    return counted;
  }

 private:
  static constexpr int kUnknown = -1;
  static constexpr int kVisiting = -2;
  using Arc = std::tuple<std::string, std::string, int>;
  using Shape = std::pair<bool, std::vector<Arc>>;

  static std::string text(fst::SymbolTable const* table, int label) {
    return table == nullptr ? std::to_string(label) : table->Find(label);
  }

  int shape_of(fst::StdVectorFst const& net, int state, std::vector<int>& shape) {
    int& known = shape[static_cast<size_t>(state)];
    if (known == kVisiting) throw std::invalid_argument("the network has a cycle");
    if (known != kUnknown) return known;
    known = kVisiting;
    Shape key;
    key.first = net.Final(state) != fst::StdArc::Weight::Zero();
    for (fst::ArcIterator<fst::StdVectorFst> a(net, state); !a.Done(); a.Next()) {
      fst::StdArc const& arc = a.Value();
      int const target = shape_of(net, arc.nextstate, shape);
      key.second.emplace_back(text(net.InputSymbols(), arc.ilabel),
                              text(net.OutputSymbols(), arc.olabel), target);
    }
    std::sort(key.second.begin(), key.second.end());
    auto const inserted = ids_.emplace(std::move(key), static_cast<int>(ids_.size()));
    shape[static_cast<size_t>(state)] = inserted.first->second;
    return inserted.first->second;
  }

  std::map<Shape, int> ids_;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_NETWORK_SHAPES_H_
