#include "matching/forward_states.h"

#include <fst/vector-fst.h>

#include "format/label_kinds.h"

namespace qor {
namespace matcher {
namespace forward {
namespace {

constexpr uint32_t kFirstKind = 0x1000000;

State make_state(fst::StdArc const& arc) {
  auto const label = static_cast<uint32_t>(arc.ilabel);
  bool const plain = label < kFirstKind;
  return State{plain ? label : label & label::kTypeMask,
               plain ? 0u : label & label::kValueMask,
               label,
               static_cast<uint32_t>(arc.olabel),
               arc.weight.Value(),
               static_cast<int32_t>(arc.nextstate)};
}

// Capture begins, capture ends and attribute tests: zero width, they need
// no position of their own.
bool is_step(State const& s) {
  return s.kind != label::CAPBEG && (s.input & 0xDF000000u) != label::ATT;
}

template <class Visit>
void visit_in_list_order(fst::StdVectorFst const& network, Visit visit) {
  auto const start = network.Start();
  if (start == fst::kNoStateId) return;
  auto const arcs_of = [&](fst::StdArc::StateId s) {
    for (fst::ArcIterator<fst::StdVectorFst> it(network, s); !it.Done(); it.Next()) {
      visit(s, it.Value());
    }
  };
  arcs_of(start);
  for (fst::StdArc::StateId s = 0; s < network.NumStates(); ++s) {
    if (s != start) arcs_of(s);
  }
}

bool is_forward_kind(State const& s) {
  if (s.input < kFirstKind) return true;
  switch (s.kind) {
    case label::TK:
    case label::ANYTK:
    case label::CNCPT:
    case label::ATT:
    case label::CAPBEG:
    case label::CAPEND:
    case label::PROP:
      return true;
    default:
      return false;
  }
}

// A capture end or symbol into a final state records a path.
bool records(State const& s) { return s.input < kFirstKind || s.kind == label::CAPEND; }

}  // namespace

StateLists collect_states(std::shared_ptr<fst::StdVectorFst> const& network) {
  StateLists lists;
  visit_in_list_order(*network, [&](fst::StdArc::StateId, fst::StdArc const& arc) {
    State const s = make_state(arc);
    lists.full.push_back(s);
    if (is_step(s)) lists.steps.push_back(s);
  });
  return lists;
}

bool is_forward_sequence(fst::StdVectorFst const& network, StateLists const& lists) {
  if (lists.steps.empty()) return false;
  uint32_t const first = lists.steps.front().kind;
  if (first != label::TK && first != label::ANYTK && first != label::CNCPT) return false;
  // An attribute test before the first step would read the concept an
  // earlier attempt left behind, and the backtracking matcher tries start
  // positions the forward matcher skips.
  for (State const& s : lists.full) {
    if (is_step(s)) break;
    if (s.kind == label::ATT) return false;
  }
  // The path: states of one arc each, the start state's first, each
  // further arc leaving the state the one before it led to (so no state is
  // left twice), and the last leading to a state without arcs.
  bool path = true;
  fst::StdArc::StateId expected = network.Start();
  visit_in_list_order(network, [&](fst::StdArc::StateId s, fst::StdArc const& arc) {
    path = path && s == expected && network.NumArcs(s) == 1;
    expected = arc.nextstate;
  });
  if (!path || expected < 0 || expected >= network.NumStates() || network.NumArcs(expected) != 0) {
    return false;
  }
  for (std::size_t i = 0; i < lists.full.size(); ++i) {
    State const& s = lists.full[i];
    if (!is_forward_kind(s)) return false;
    bool const last = i + 1 == lists.full.size();
    if (!last && records(s) && network.Final(s.next) != fst::StdArc::Weight::Zero()) return false;
  }
  return true;
}

std::ostream& print_type_string(std::ostream& os, unsigned kind) {
  switch (kind) {
    case label::LABLE: return os << "LABLE";
    case label::TK: return os << "TK";
    case label::CNCPT: return os << "CNCPT";
    case label::CNCPT_BEG: return os << "CNCPT_BEG";
    case label::CNCPT_END: return os << "CNCPT_END";
    case label::ATT: return os << "ATT";
    case label::CAPBEG: return os << "CAPBEG";
    case label::CAPEND: return os << "CAPEND";
    case label::SHRTMATCH: return os << "SHRTMATCH";
    case label::ANYTK: return os << "ANYTK";
    case label::PROP: return os << "PROP";
    case label::NEGATION: return os << "NEGATION";
    case label::ZEK_NEGATION_END: return os << "ZEK_NEGATION_END";
    default: return os << "NEED MAPPING:x" << std::hex << kind;
  }
}

}  // namespace forward
}  // namespace matcher
}  // namespace qor
