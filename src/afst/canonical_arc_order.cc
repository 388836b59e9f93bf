#include "afst/canonical_arc_order.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fst/symbol-table.h>
#include <fst/vector-fst.h>

#include "afst/afst.h"

namespace qor {
namespace afst {
namespace {

using fst::StdArc;
using StateId = StdArc::StateId;

// Each label's place in the order of its side: dense for the labels of the
// symbol table, then, past them, labels the table lacks by number.
class LabelPlaces {
 public:
  // `group` gives a symbol's group (lower first) from its key and text.
  template <class Group>
  LabelPlaces(const fst::SymbolTable* table, Group group) {
    if (table == nullptr) return;
    std::vector<std::tuple<int, std::string, int64_t>> symbols;
    for (auto const& symbol : *table) {
      std::string text = symbol.Symbol();
      int const rank = group(symbol.Label(), text);
      symbols.emplace_back(rank, std::move(text), symbol.Label());
    }
    std::sort(symbols.begin(), symbols.end());
    for (size_t place = 0; place < symbols.size(); ++place) {
      places_.emplace(std::get<2>(symbols[place]), place);
    }
  }

  uint64_t operator()(int64_t label) const {
    auto const found = places_.find(label);
    if (found != places_.end()) return found->second;
    // Epsilon first, as in every table that holds it at key 0.
    return label == 0 ? 0 : places_.size() + static_cast<uint64_t>(label);
  }

 private:
  std::unordered_map<int64_t, uint64_t> places_;
};

int input_group(int64_t key, const std::string& text) {
  if (key == 0) return 0;
  InputSymbolKind const kind = classify_input(text);
  if (kind == InputSymbolKind::epsilon) return 0;
  if (kind == InputSymbolKind::marker) return 1;
  uint32_t code_point = 0;
  if (kind == InputSymbolKind::literal && single_code_point(text, &code_point)) return 3;
  return 2;
}

int output_group(int64_t key, const std::string& /*text*/) { return key == 0 ? 0 : 1; }

struct PlacedArc {
  uint64_t input;
  uint64_t output;
  StdArc arc;

  bool same_labels(PlacedArc const& other) const {
    return input == other.input && output == other.output;
  }
  bool labels_before(PlacedArc const& other) const {
    return input != other.input ? input < other.input : output < other.output;
  }
};

template <class Less>
void insertion_sort(std::vector<PlacedArc>::iterator begin, std::vector<PlacedArc>::iterator end,
                    Less less) {
  // Groups of arcs with the same labels are small; an insertion sort also
  // stays within bounds whatever the comparison says about cycles.
  for (auto it = begin; it != end; ++it) {
    for (auto at = it; at != begin && less(*at, *(at - 1)); --at) std::iter_swap(at, at - 1);
  }
}

class CanonicalOrder {
 public:
  explicit CanonicalOrder(fst::StdVectorFst const& net)
      : net_(net),
        input_places_(net.InputSymbols(), input_group),
        output_places_(net.OutputSymbols(), output_group) {}

  // The arcs of `state` in the canonical order.
  std::vector<PlacedArc> arcs(StateId state) {
    std::vector<PlacedArc> arcs = by_labels(state);
    for_each_tie(arcs, [&](auto begin, auto end) {
      insertion_sort(begin, end, [&](PlacedArc const& a, PlacedArc const& b) {
        return compare(a.arc.nextstate, b.arc.nextstate) < 0;
      });
    });
    return arcs;
  }

 private:
  std::vector<PlacedArc> by_labels(StateId state) const {
    std::vector<PlacedArc> arcs;
    arcs.reserve(net_.NumArcs(state));
    for (fst::ArcIterator<fst::StdVectorFst> it(net_, state); !it.Done(); it.Next()) {
      StdArc const& arc = it.Value();
      arcs.push_back({input_places_(arc.ilabel), output_places_(arc.olabel), arc});
    }
    std::stable_sort(arcs.begin(), arcs.end(), [](PlacedArc const& a, PlacedArc const& b) {
      return a.labels_before(b);
    });
    return arcs;
  }

  // Calls `f` on every run of two or more arcs with the same labels.
  template <class F>
  static void for_each_tie(std::vector<PlacedArc>& arcs, F f) {
    for (auto begin = arcs.begin(); begin != arcs.end();) {
      auto end = begin + 1;
      while (end != arcs.end() && end->same_labels(*begin)) ++end;
      if (end - begin > 1) f(begin, end);
      begin = end;
    }
  }

  // What `a` and `b` lead to, compared depth first: negative, zero or
  // positive. A pair met again while it is being compared counts as equal
  // there, so that cycles end.
  int compare(StateId a, StateId b) {
    if (a == b) return 0;
    std::pair<StateId, StateId> const pair(a, b);
    if (auto const known = known_.find(pair); known != known_.end()) return known->second;
    if (!open_.insert(pair).second) return 0;
    int result = compare_here(a, b);
    if (result == 0) {
      std::vector<PlacedArc> const arcs_a = arcs(a);
      std::vector<PlacedArc> const arcs_b = arcs(b);
      for (size_t i = 0; result == 0 && i < arcs_a.size(); ++i) {
        result = compare(arcs_a[i].arc.nextstate, arcs_b[i].arc.nextstate);
      }
    }
    open_.erase(pair);
    known_.emplace(pair, result);
    return result;
  }

  // Finality, then the labels of the arcs in order.
  int compare_here(StateId a, StateId b) const {
    float const final_a = net_.Final(a).Value();
    float const final_b = net_.Final(b).Value();
    if (final_a != final_b) return final_a < final_b ? -1 : 1;
    std::vector<PlacedArc> const arcs_a = by_labels(a);
    std::vector<PlacedArc> const arcs_b = by_labels(b);
    if (arcs_a.size() != arcs_b.size()) return arcs_a.size() < arcs_b.size() ? -1 : 1;
    for (size_t i = 0; i < arcs_a.size(); ++i) {
      if (arcs_a[i].labels_before(arcs_b[i])) return -1;
      if (arcs_b[i].labels_before(arcs_a[i])) return 1;
    }
    return 0;
  }

  fst::StdVectorFst const& net_;
  LabelPlaces const input_places_;
  LabelPlaces const output_places_;
  std::set<std::pair<StateId, StateId>> open_;
  std::map<std::pair<StateId, StateId>, int> known_;
};

}  // namespace

void sort_arcs_canonically(fst::StdVectorFst* network) {
  CanonicalOrder order(*network);
  // A state rewritten keeps its arcs, so the comparisons of the states not
  // yet rewritten see the same network.
  for (StateId state = 0; state < network->NumStates(); ++state) {
    std::vector<PlacedArc> const arcs = order.arcs(state);
    network->DeleteArcs(state);
    for (PlacedArc const& placed : arcs) network->AddArc(state, placed.arc);
  }
}

}  // namespace afst
}  // namespace qor
