#include "afst/any_order_network.h"

#include <fst/vector-fst.h>

#include <stdexcept>

namespace qor {
namespace afst {

namespace {

using fst::StdArc;
using fst::StdVectorFst;

constexpr size_t kMostMembers = 16;

StdArc epsilon_to(int state) { return StdArc(0, 0, StdArc::Weight::One(), state); }

// Copies `member` into `net`: an epsilon arc from `from` to its start, and
// from each of its final states to `to`.
void add_member(StdVectorFst& net, const StdVectorFst& member, int from, int to) {
  if (member.Start() == fst::kNoStateId) {
    net.AddArc(from, epsilon_to(to));
    return;
  }
  int const offset = net.NumStates();
  for (int state = 0, n = member.NumStates(); state < n; ++state) net.AddState();
  for (int state = 0, n = member.NumStates(); state < n; ++state) {
    net.ReserveArcs(offset + state, member.NumArcs(state));
    for (fst::ArcIterator<StdVectorFst> it(member, state); !it.Done(); it.Next()) {
      StdArc arc = it.Value();
      arc.nextstate += offset;
      net.AddArc(offset + state, arc);
    }
    if (member.Final(state) != StdArc::Weight::Zero()) net.AddArc(offset + state, epsilon_to(to));
  }
  net.AddArc(from, epsilon_to(offset + member.Start()));
}

}  // namespace

std::shared_ptr<StdVectorFst> any_order_network(const std::vector<const StdVectorFst*>& members,
                                                Glue glue) {
  if (members.size() > kMostMembers) throw std::length_error("too many members in any order");
  unsigned const all = (1U << members.size()) - 1;
  StdVectorFst net;
  // After the members of a set are done: `done` where the next member
  // starts, `arrived` where the last one ended; they differ by the glue.
  std::vector<int> done(all + 1);
  std::vector<int> arrived(all + 1);
  for (unsigned set = 0; set <= all; ++set) {
    done[set] = net.AddState();
    arrived[set] = done[set];
    if (set == 0 || set == all || glue.label == 0) continue;
    if (glue.repeated) {
      net.AddArc(done[set], StdArc(glue.label, 0, StdArc::Weight::One(), done[set]));
    } else {
      arrived[set] = net.AddState();
      net.AddArc(arrived[set], StdArc(glue.label, 0, StdArc::Weight::One(), done[set]));
    }
  }
  net.SetStart(done[0]);
  net.SetFinal(done[all], StdArc::Weight::One());
  for (unsigned set = 0; set < all; ++set) {
    for (size_t member = 0; member < members.size(); ++member) {
      unsigned const bit = 1U << member;
      if ((set & bit) == 0) add_member(net, *members[member], done[set], arrived[set | bit]);
    }
  }

  return std::make_shared<StdVectorFst>(std::move(net));
}

}  // namespace afst
}  // namespace qor
