// Operations of the builder that combine the two members of a group:
// composition, intersection, difference and replacement. This is the one
// translation unit that instantiates OpenFst's composition; replacement is in
// network_replace.cc.

#include "afst/builder.h"

#include <fst/compose.h>
#include <fst/connect.h>
#include <fst/difference.h>
#include <fst/intersect.h>
#include <fst/symbol-table.h>
#include <fst/vector-fst.h>

#include "afst/network_algorithms.h"

namespace qor {
namespace afst {

namespace {

using fst::StdVectorFst;

// The networks of a group's two members, with their epsilon arcs removed in
// place, as every operation here starts.
struct Members {
  StdVectorFst& first;
  StdVectorFst& second;
};

// Expands one of the delayed composition networks (ComposeFst, IntersectFst,
// DifferenceFst) into a connected vector network. This is what fst::Compose,
// fst::Intersect and fst::Difference do with their default options; calling
// them instead would instantiate every other composition filter as well, for
// about a quarter of this unit's compile time.
template <class DelayedNetwork>
std::shared_ptr<StdVectorFst> expand_connected(const StdVectorFst& first,
                                               const StdVectorFst& second) {
  fst::CacheOptions cache;
  cache.gc_limit = 0;  // keeps only the last state: the copy reads each once
  auto result = std::make_shared<StdVectorFst>(DelayedNetwork(first, second, cache));
  fst::Connect(result.get());
  return result;
}

Members epsilon_free_members(stack_item* group) {
  StdVectorFst& first = *group->children[0]->network;
  StdVectorFst& second = *group->children[1]->network;
  remove_epsilon(&first);
  remove_epsilon(&second);
  return {first, second};
}

}  // namespace

void Builder::require_two_members(char const* operation) const {
  stack_item const* const group = current->parent;
  if (group == nullptr || group->children.size() != 2) {
    throw_exception(std::string("FstBuilderCommands : ") + operation +
                    " : Only works on a group of 2 networks.");
  }
}

void Builder::compose() {
  require_two_members("compose");
  stack_item* const group = current->parent;
  Members const members = epsilon_free_members(group);
  sort_by_input_label(&members.second);  // composition needs one side sorted
  auto result = expand_connected<fst::StdComposeFst>(members.first, members.second);
  give_tables(*result);
  push(group)->network = std::move(result);
}

void Builder::intersect() {
  require_two_members("intersect");
  stack_item* const group = current->parent;
  Members const members = epsilon_free_members(group);
  sort_by_input_label(&members.second);
  auto result = expand_connected<fst::StdIntersectFst>(members.first, members.second);
  give_tables(*result);
  push(group)->network = std::move(result);
}

void Builder::difference() {
  require_two_members("difference");
  stack_item* const group = current->parent;
  Members const members = epsilon_free_members(group);
  auto subtracted = std::make_shared<StdVectorFst>();
  determinize_network(members.second, subtracted.get(), /*subsequential_label=*/0);
  sort_by_input_label(subtracted.get());
  auto result = expand_connected<fst::StdDifferenceFst>(members.first, *subtracted);
  give_tables(*result);
  push();
  current->network = std::move(result);
}

void Builder::replace(const std::string& label) {
  require_two_members("replace");
  stack_item* const group = current->parent;
  Members const members = epsilon_free_members(group);
  // A label missing from the table has the key -1, which no arc carries.
  int const nonterminal = static_cast<int>(lower_table->Find(label));
  StdVectorFst const root_copy(members.first);
  StdVectorFst const expansion(members.second);
  auto result = std::make_shared<StdVectorFst>();
  replace_nonterminal(root_copy, nonterminal, expansion, result.get());
  give_tables(*result);
  current = push(group);
  current->network = std::move(result);
}

}  // namespace afst
}  // namespace qor
