/*
 * Answers the token questions by scanning the token's readings (morph_data) with std::any_of. The
 * component variants also scan each reading's direct components, and the number and string
 * variants differ only in the test applied to one reading. Property questions look in the token's
 * property set first and only then in each reading's feature list.
 */
#include "language/token_predicates.h"

#include <algorithm>

namespace qor {
namespace {

template <typename Test>
bool any_reading(Token const* token, Test const& test) {
  return std::any_of(token->morph_data.begin(), token->morph_data.end(), test);
}

template <typename Test>
bool any_reading_or_component(Token const* token, Test const& test) {
  return any_reading(token, [&](MorphData const& reading) {
    return test(reading) ||
           std::any_of(reading.components.begin(), reading.components.end(), test);
  });
}

bool has_root(MorphData const& reading, unsigned root_id) {
  // The root class is the part-of-speech number with its lower 16 bits cleared; for example
  // 0x30005 has root 0x30000, so it matches root_id 0x30000 but not 0x30005.
  return (reading.pos_id & ~0xFFFFu) == root_id;
}

bool starts_with(MorphData const& reading, std::string const& prefix) {
  // A pos shorter than the prefix compares unequal instead of throwing, so "Prop" fails the prefix
  // "Prop-Gen"; an empty prefix matches every reading.
  return reading.pos.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool has_property(Token const& token, std::string const& name) {
  if (token.properties.count(name) != 0) return true;
  return any_reading(&token, [&](MorphData const& reading) {
    return std::find(reading.features.begin(), reading.features.end(), name) !=
           reading.features.end();
  });
}

bool has_token_property(Token const& token, std::string const& name) {
  return has_property(token, name);
}

bool has_pos(Token const* token, unsigned const& root_id) {
  return any_reading(token, [&](MorphData const& reading) { return has_root(reading, root_id); });
}

bool has_pos(Token const* token, std::string const& prefix) {
  return any_reading(token,
                     [&](MorphData const& reading) { return starts_with(reading, prefix); });
}

bool has_pos_components(Token const* token, unsigned const& root_id) {
  return any_reading_or_component(
      token, [&](MorphData const& reading) { return has_root(reading, root_id); });
}

bool has_pos_components(Token const* token, std::string const& prefix) {
  return any_reading_or_component(
      token, [&](MorphData const& reading) { return starts_with(reading, prefix); });
}

}  // namespace qor
