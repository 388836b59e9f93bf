// Closing groups (unions and unordered groups), uniting rules, concatenation
// and the closure modifiers of the builder.

#include "afst/builder.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include <fst/closure.h>
#include <fst/concat.h>
#include <fst/union.h>
#include <fst/vector-fst.h>

#include "afst/any_order_network.h"
#include "afst/network_algorithms.h"
#include "foundation/split_join.h"

namespace qor {
namespace afst {

namespace {

using fst::StdArc;
using fst::StdVectorFst;

// Labels written between the members of unordered groups. The builder gives
// them no meaning; the rule matcher reads their top four bits as a kind.
constexpr long kShortMatchLabel = 0x80000000L;
constexpr long kAnyTokenLabel = 0x90000000L;

int end_state(const StdVectorFst& net) { return net.NumStates() - 1; }

// What goes between two members of an unordered group, by its separator.
Glue glue_arcs(const std::string& separator) {
  if (separator == "unordered:shortest") return Glue{static_cast<int>(kShortMatchLabel), false};
  if (separator == "unordered:longest") return Glue{static_cast<int>(kAnyTokenLabel), true};
  return Glue{};
}

// The glue as a network of its own, as the builder makes it of the steps
// open_rule, open_group, the glue arc, close_group ("*" for a repeated
// glue) and close_rule: a rule network holding the glue group.
StdVectorFst glue_network(Glue glue) {
  StdVectorFst group;
  group.SetStart(group.AddState());
  if (glue.label != 0) {
    group.AddArc(0, StdArc(glue.label, 0, StdArc::Weight::One(), group.AddState()));
  }
  group.SetFinal(end_state(group), StdArc::Weight::One());
  if (glue.repeated) fst::Closure(&group, fst::CLOSURE_STAR);
  StdVectorFst rule;
  rule.SetStart(rule.AddState());
  rule.SetFinal(0, StdArc::Weight::One());
  group.SetFinal(end_state(group), StdArc::Weight::One());
  fst::Concat(&rule, group);
  rule.SetFinal(end_state(rule), StdArc::Weight::One());
  return rule;
}

// An epsilon tail gives a network one end state, reached from every former
// final state; the rest of close_group makes it final.
void append_epsilon_tail(StdVectorFst* net) {
  StdVectorFst tail;
  tail.SetStart(tail.AddState());
  tail.AddState();
  tail.AddArc(0, StdArc(0, 0, StdArc::Weight::One(), 1));
  fst::Concat(net, tail);
}

// The union of the members' n! orders, each order written out with the glue
// between its members and determinised, the union determinised. The
// pre-filter's optimisations read the numbering of what is built from it.
std::shared_ptr<StdVectorFst> orders_united(Builder& builder,
                                            std::vector<std::shared_ptr<StdVectorFst>> members,
                                            Glue glue) {
  StdVectorFst const between = glue_network(glue);
  std::sort(members.begin(), members.end());
  // United as rules are united, but without making the last order's
  // highest-numbered state final: in a determinised order that state is any
  // state. The builder's tables go with the union into its determinised
  // form.
  std::shared_ptr<StdVectorFst> united = builder.newNetwork();
  united->SetStart(united->AddState());
  StdVectorFst determinised;
  do {
    StdVectorFst order(*members.front());
    for (size_t i = 1; i < members.size(); ++i) {
      fst::Concat(&order, between);
      fst::Concat(&order, *members[i]);
    }
    sort_by_input_label(&order);
    determinize_network(order, &determinised, /*subsequential_label=*/1);
    sort_by_input_label(&determinised);
    if (determinised.NumStates() > 1) fst::Union(united.get(), determinised);
  } while (std::next_permutation(members.begin(), members.end()));
  sort_by_input_label(united.get());
  auto result = std::make_shared<StdVectorFst>();
  determinize_network(*united, result.get(), /*subsequential_label=*/1);
  sort_by_input_label(result.get());
  append_epsilon_tail(result.get());
  return result;
}

// One count of a closure modifier, read as std::stoul reads it.
unsigned int closure_count(const std::string& text) {
  unsigned long value = 0;
  try {
    value = std::stoul(text, nullptr, 10);
  } catch (const std::invalid_argument&) {
    throw std::runtime_error("ERROR: AFST Closure invalid_argument, could not convert value");
  } catch (const std::out_of_range&) {
    throw std::runtime_error("ERROR: AFST Closure out_of_range");
  }
  if (value > std::numeric_limits<unsigned int>::max()) {
    throw std::runtime_error("ERROR: AFST Closure out_of_range");
  }
  return static_cast<unsigned int>(value);
}

// The repetitions of a network that unites the members' networks.
uint64_t most_repetitions(std::vector<std::shared_ptr<stack_item>>::const_iterator first,
                          std::vector<std::shared_ptr<stack_item>>::const_iterator last) {
  uint64_t most = 1;
  for (; first != last; ++first) most = std::max(most, (*first)->repetitions);
  return most;
}

// Makes room in `target` for uniting `members` into it. OpenFst's union
// reserves exactly the states it adds on each call, which reallocates the
// state table every time and makes uniting many members quadratic; with room
// for all of them (and a new start state each) its reservations change
// nothing.
void reserve_for_union(StdVectorFst& target,
                       std::vector<std::shared_ptr<stack_item>>::const_iterator first,
                       std::vector<std::shared_ptr<stack_item>>::const_iterator last) {
  size_t states = static_cast<size_t>(target.NumStates());
  for (auto member = first; member != last; ++member) {
    states += static_cast<size_t>((*member)->network->NumStates()) + 1;
  }
  target.ReserveStates(states);
}

// `unit` `max` times in a row (at least once), the states that end `min` or
// more repetitions final: the network that appending the unit with
// fst::Concat max - 1 times builds, state for state, arc for arc and with the
// same properties, in time linear in its size (each Concat reads every state
// built before it). After a repetition only the states that were final in
// the unit are final in the network, so those of the latest repetition are
// the ones that get the epsilon arc to the next.
std::shared_ptr<StdVectorFst> repeat(const StdVectorFst& unit, unsigned int min,
                                     unsigned int max) {
  auto repeated = std::make_shared<StdVectorFst>(unit);
  int const size = unit.NumStates();
  int const start = unit.Start();
  std::vector<int> accepting;
  if (min == 0 && start != fst::kNoStateId) accepting.push_back(start);
  std::vector<std::pair<int, StdArc::Weight>> finals;
  for (int state = 0; state < size; ++state) {
    if (unit.Final(state) != StdArc::Weight::Zero()) finals.emplace_back(state, unit.Final(state));
  }
  uint64_t const unit_properties = unit.Properties(fst::kFstProperties, false);
  uint64_t properties = unit_properties;
  // Concat leaves a network without a start state as it is.
  if (start != fst::kNoStateId) {
    repeated->ReserveStates(static_cast<int>(static_cast<uint64_t>(size) * max));
  }
  for (unsigned int i = 1; i < max; ++i) {
    if (i >= min) accepting.push_back(end_state(*repeated));
    if (start == fst::kNoStateId) continue;
    int const previous = repeated->NumStates() - size;
    int const offset = repeated->NumStates();
    for (int state = 0; state < size; ++state) {
      int const copy = repeated->AddState();
      repeated->SetFinal(copy, unit.Final(state));
      repeated->ReserveArcs(copy, unit.NumArcs(state));
      for (fst::ArcIterator<StdVectorFst> arcs(unit, state); !arcs.Done(); arcs.Next()) {
        StdArc arc = arcs.Value();
        arc.nextstate += offset;
        repeated->AddArc(copy, arc);
      }
    }
    for (auto const& [state, weight] : finals) {
      repeated->SetFinal(previous + state, StdArc::Weight::Zero());
      repeated->AddArc(previous + state, StdArc(0, 0, weight, start + offset));
    }
    properties = fst::ConcatProperties(properties, unit_properties);
    repeated->SetProperties(properties, fst::kFstProperties);
    properties = repeated->Properties(fst::kFstProperties, false);
  }
  repeated->SetFinal(end_state(*repeated), StdArc::Weight::One());
  for (int state : accepting) repeated->SetFinal(state, StdArc::Weight::One());
  return repeated;
}

}  // namespace

void Builder::close_group(const std::string& modifier) {
  closing_concat_group();
  if (orit()) {
    union_groups();
  } else if (unorderit()) {
    unite_unordered_members();
  }
  if (!modifier.empty()) closure_modifier(modifier);
  append2ParentNode();
  if (current == nullptr || current->is_concat_group) return;
  set_final();
  push();
  current->is_concat_group = true;
}

void Builder::union_groups() {
  if (current->parent == nullptr || current->parent->children.size() < 2) return;
  std::shared_ptr<StdVectorFst> target = newNetwork();
  foreach_group(this, target, union_networks);
  if (network().NumStates() == 0) {
    // Every member was empty: the group accepts nothing. A start state and
    // an end state that no arc reaches say so, and making the end state
    // final later, as the rest of close_group does, changes nothing.
    network().SetStart(network().AddState());
    network().AddState();
    return;
  }
  determinize();
  minimize();
  removeEpsilon();
  append_epsilon_tail(&network());
}

void foreach_group(Builder* builder, std::shared_ptr<StdVectorFst> target, MemberVisitor fn) {
  stack_item* const group = builder->current->parent;
  if (group == nullptr || group->children.size() < 2) return;
  builder->set_final();
  reserve_for_union(*target, group->children.begin(), group->children.end());
  for (auto const& member : group->children) fn(target, member);
  uint64_t const repetitions =
      most_repetitions(group->children.begin(), group->children.end());
  for (size_t i = 1, n = group->children.size(); i < n; ++i) builder->pop();
  builder->current->network = std::move(target);
  builder->current->repetitions = repetitions;
}

void union_networks(std::shared_ptr<StdVectorFst> target, const std::shared_ptr<stack_item>& item) {
  StdVectorFst& member = *item->network;
  if (member.NumStates() <= 1) return;
  member.SetInputSymbols(target->InputSymbols());
  member.SetOutputSymbols(target->OutputSymbols());
  fst::Union(target.get(), member);
}

void Builder::applyUnion(int first) { foreach_child(this, union_networks, first); }

void foreach_child(Builder* builder, MemberVisitor fn, int first) {
  stack_item* const parent = builder->current->parent;
  if (parent == nullptr || parent->children.size() <= 1) return;
  int const count = static_cast<int>(parent->children.size());
  if (first < 0 || first >= count) builder->throw_exception("applyUnion: no such item.");
  builder->set_final();
  std::shared_ptr<StdVectorFst> result = builder->newNetwork();
  result->SetStart(result->AddState());
  reserve_for_union(*result, parent->children.begin() + first, parent->children.end());
  for (int i = first; i < count; ++i) fn(result, parent->children[i]);
  uint64_t const repetitions =
      most_repetitions(parent->children.begin() + first, parent->children.end());
  for (int i = first + 1; i < count; ++i) builder->pop();
  builder->current->network = std::move(result);
  builder->current->repetitions = repetitions;
}

void Builder::unite_unordered_members() {
  stack_item* const group = current->parent;
  if (group->children.size() > kMaxUnorderedMembers) {
    throw_exception("an unordered group may have at most " +
                    std::to_string(kMaxUnorderedMembers) + " members, not " +
                    std::to_string(group->children.size()) + ".");
  }
  // A kind without glue fails as calling the empty glue step did.
  if (group->children.size() > 1 && group->_separator_type != "unordered:adjacent" &&
      group->_separator_type != "unordered:shortest" &&
      group->_separator_type != "unordered:longest") {
    throw std::bad_function_call();
  }
  Glue const glue = glue_arcs(group->_separator_type);
  current = group;
  std::vector<std::shared_ptr<stack_item>> members;
  members.swap(group->children);
  // Each member ends in its end state, final.
  std::vector<std::shared_ptr<StdVectorFst>> ended;
  for (auto const& member : members) {
    std::shared_ptr<StdVectorFst> net = member->network;
    if (net->NumStates() > 0 && net->Final(end_state(*net)) == StdArc::Weight::Zero()) {
      net = newNetwork(net.get());
      net->SetFinal(end_state(*net), StdArc::Weight::One());
    }
    ended.push_back(std::move(net));
  }
  std::shared_ptr<StdVectorFst> united;
  if (enumerate_unordered_orders) {
    united = orders_united(*this, ended, glue);
  } else {
    std::vector<const StdVectorFst*> nets;
    for (auto const& net : ended) nets.push_back(net.get());
    united = any_order_network(nets, glue);
    append_epsilon_tail(united.get());
    give_tables(*united);
  }
  push_network_inplace(united);
  current = group->children.back().get();
  current->repetitions = most_repetitions(members.begin(), members.end());
}

void Builder::concat() {
  stack_item* const parent = current->parent;
  if (parent == nullptr || parent->children.size() <= 1) return;
  auto const& children = parent->children;
  fst::Concat(children[children.size() - 2]->network.get(), *children.back()->network);
  children[children.size() - 2]->take_repetitions(*children.back());
  pop();
}

void Builder::closure_modifier(const std::string& modifier) {
  if (modifier == "+") return closure(plus);
  if (modifier == "*") return closure(star);
  if (modifier == "?") return closure(optional);
  std::vector<std::string> const counts = qor::string::split_vector(modifier, ',');
  if (counts.size() == 1) return closure(closure_count(counts[0]));
  if (counts.size() == 2) return closure(closure_count(counts[0]), closure_count(counts[1]));
  throw std::runtime_error("ERROR: Invalid iterator type or range");
}

void Builder::closure(group_modifiers_type kind) {
  set_final();
  switch (kind) {
    case star:
      fst::Closure(&network(), fst::CLOSURE_STAR);
      break;
    case plus:
      fst::Closure(&network(), fst::CLOSURE_PLUS);
      break;
    case optional:
      closure(0, 1);
      break;
  }
}

void Builder::closure(unsigned int count) { closure(count, count); }

void Builder::closure(unsigned int min, unsigned int max) {
  if (max < min) {
    throw std::runtime_error("ERROR: first range should be bigger then the second value");
  }
  uint64_t const repetitions = current->repetitions * std::max(max, 1U);
  if (max > kMaxClosureCount || repetitions > kMaxClosureCount) {
    throw std::runtime_error("ERROR: AFST Closure out_of_range");
  }
  set_final();
  if (network().NumStates() == 0) return;  // nothing repeated is still nothing
  if (static_cast<uint64_t>(network().NumStates()) * std::max(max, 1U) > kMaxClosureStates) {
    throw std::runtime_error("ERROR: AFST Closure out_of_range");
  }
  current->network = repeat(network(), min, max);
  current->repetitions = repetitions;
}

}  // namespace afst
}  // namespace qor
