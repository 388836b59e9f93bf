#include "afst/canonical_arc_order.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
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
    count_ = symbols.size();
    for (size_t place = 0; place < symbols.size(); ++place) {
      int64_t const key = std::get<2>(symbols[place]);
      if (key < 0) continue;
      if (static_cast<uint64_t>(key) >= places_.size()) places_.resize(key + 1, kNone);
      places_[static_cast<size_t>(key)] = place;
    }
  }

  uint64_t operator()(int64_t label) const {
    if (label >= 0 && static_cast<uint64_t>(label) < places_.size() &&
        places_[static_cast<size_t>(label)] != kNone) {
      return places_[static_cast<size_t>(label)];
    }
    // Epsilon first, as in every table that holds it at key 0.
    return label == 0 ? 0 : count_ + static_cast<uint32_t>(label);
  }

 private:
  static constexpr uint64_t kNone = ~uint64_t{0};
  std::vector<uint64_t> places_;
  uint64_t count_ = 0;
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
  size_t position;  // in the state as it was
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

  // The arcs of `state` in the canonical order, into `arcs`.
  void arcs(StateId state, std::vector<PlacedArc>* arcs) {
    by_labels(state, arcs);
    for_each_tie(*arcs, [&](auto begin, auto end) {
      insertion_sort(begin, end, [&](PlacedArc const& a, PlacedArc const& b) {
        return compare(a.arc.nextstate, b.arc.nextstate) < 0;
      });
    });
  }

 private:
  void by_labels(StateId state, std::vector<PlacedArc>* arcs) const {
    arcs->clear();
    for (fst::ArcIterator<fst::StdVectorFst> it(net_, state); !it.Done(); it.Next()) {
      StdArc const& arc = it.Value();
      arcs->push_back({input_places_(arc.ilabel), output_places_(arc.olabel), arcs->size(), arc});
    }
    // Stable without the buffer std::stable_sort takes on every call.
    std::sort(arcs->begin(), arcs->end(), [](PlacedArc const& a, PlacedArc const& b) {
      return a.labels_before(b) || (a.same_labels(b) && a.position < b.position);
    });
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
      std::vector<PlacedArc> arcs_a;
      std::vector<PlacedArc> arcs_b;
      arcs(a, &arcs_a);
      arcs(b, &arcs_b);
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
    std::vector<PlacedArc> arcs_a;
    std::vector<PlacedArc> arcs_b;
    by_labels(a, &arcs_a);
    by_labels(b, &arcs_b);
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
  std::vector<PlacedArc> arcs;
  for (StateId state = 0; state < network->NumStates(); ++state) {
    order.arcs(state, &arcs);
    network->DeleteArcs(state);
    for (PlacedArc const& placed : arcs) network->AddArc(state, placed.arc);
  }
}

}  // namespace afst
}  // namespace qor
