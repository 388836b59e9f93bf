/*
 * Runs the two tests that rules put on a concept after insertion. apply_pos_filter checks each
 * "pos" value against the part-of-speech sequence of the concept's tokens and then drops the
 * values. apply_conditions looks each "_condition" up in the memento store at the concept's begin
 * offset. Both only set the deleted mark on failure and leave the concept linked.
 */
#include "domain/concept_conditions.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "document/annotation_filter.h"
#include "document/annotation_string.h"
#include "document/blackboard.h"
#include "document/rule_pattern.h"
#include "foundation/split_join.h"
#include "matching/memento_store.h"

namespace qor {
namespace {

bool pos_value_accepts(std::string value, std::string const& sequence) {
  // Spaces are removed before the slash test, so "Det Adj Nn" is compared as "DetAdjNn".
  value.erase(std::remove(value.begin(), value.end(), ' '), value.end());
  if (is_slashed(value)) return RegexFilter(value)(sequence);
  return LiteralFilter(std::move(value))(sequence);
}

bool condition_holds(MementoStore const& store, std::string const& condition,
                     std::uint32_t offset) {
  std::vector<std::string> const parts = string::split_vector(condition, '=');
  // Only the first two '='-separated fields are used as key and value, so a condition without '='
  // fails.
  return parts.size() >= 2 && store.has(parts[0], parts[1], offset);
}

}  // namespace

bool apply_pos_filter(Concept* concept) {
  if (!concept->has_attribute("pos")) return true;
  std::string const sequence = get_pos_sequence(concept);
  bool accepted = false;
  auto const values = concept->attributes.attributes.values("pos");
  for (auto pair = values.first; pair != values.second; ++pair) {
    // Every value is compiled, so an invalid pattern is reported even after
    // an earlier value accepted.
    if (pos_value_accepts(to_string(pair->second), sequence)) accepted = true;
  }
  // Dropping the tested values means a later call on the same concept tests only "pos" values
  // added after this one.
  concept->remove_attributes("pos");
  if (!accepted) concept->state.set(Concept::deleted);
  return accepted;
}

void apply_conditions(Blackboard& blackboard, Concept* concept) {
  MementoStore const* store = blackboard.memento_store.get();
  auto const conditions = concept->attributes.attributes.values("_condition");
  for (auto pair = conditions.first; pair != conditions.second; ++pair) {
    // A missing store fails the first condition, but a concept with no conditions passes even
    // without a store.
    if (store == nullptr ||
        !condition_holds(*store, to_string(pair->second), concept->begin_offset)) {
      concept->state.set(Concept::deleted);
      return;
    }
  }
}

}  // namespace qor
