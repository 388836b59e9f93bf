/*
 * Answers questions about a token's readings (its morph_data entries), its own property set and
 * its literal. Two helpers run a test over every reading, or also over each reading's direct
 * components. The public predicates wrap them with a part-of-speech root number, a prefix or an
 * exact name. The quote table is built on first use and shared by every caller.
 */
#include "document/token_predicates.h"

#include <algorithm>

namespace qor {
namespace {

// True as soon as one reading passes `test`; a token with no readings gives false.
template <typename Test>
bool any_reading(Token const* token, Test const& test) {
  return std::any_of(token->morph_data.begin(), token->morph_data.end(), test);
}

// A reading counts when it passes itself or when any of its direct components passes; components
// of components are not examined.
template <typename Test>
bool any_reading_or_component(Token const* token, Test const& test) {
  return any_reading(token, [&](MorphData const& reading) {
    return test(reading) ||
           std::any_of(reading.components.begin(), reading.components.end(), test);
  });
}

// Clears the lower 16 bits of the reading's number, so 0x200003 gives 0x200000, which equals
// pos_roots::kNn.
bool has_root(MorphData const& reading, unsigned root_id) {
  return (reading.pos_id & ~0xFFFFu) == root_id;
}

bool starts_with(MorphData const& reading, std::string const& prefix) {
  return reading.pos.compare(0, prefix.size(), prefix) == 0;
}

// Only the first reading is examined, and an empty reading list gives false before front() is
// reached.
bool first_reading_is(Token const* token, char const* pos) {
  return !token->morph_data.empty() && token->morph_data.front().pos == pos;
}

bool has_reading(Token const* token, char const* pos) {
  return any_reading(token, [&](MorphData const& reading) { return reading.pos == pos; });
}

// Unlike has_property, the features of the readings are not consulted.
bool has_own_property(Token const* token, char const* name) {
  return token->properties.find(name) != token->properties.end();
}

}  // namespace

// The property set is checked first; the features of the readings are searched only when it lacks
// the name, by exact string equality.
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

// Compares the first five characters only, so "Punct" and "Punct-Quote" both pass, while a part of
// speech shorter than five characters never does.
bool is_punctuation(Token const* token) {
  return any_reading(
      token, [](MorphData const& reading) { return reading.pos.compare(0, 5, "Punct") == 0; });
}

// Accepts any annotation: a null pointer or a non-token gives false before the static cast, which
// is valid only for tokens.
bool is_open_quote(Annotation const* annotation) {
  if (annotation == nullptr || annotation->type != Annotation::kToken) return false;
  auto const* token = static_cast<Token const*>(annotation);
  return any_reading(token, [](MorphData const& reading) {
    return reading.pos == "Punct-Quote" || reading.pos == "Punct-Open";
  });
}

bool all_caps(Token const* token) { return has_own_property(token, "all-cap"); }

bool init_cap(Token const* token) { return has_own_property(token, "init-cap"); }

bool is_quote(Token const* token) { return has_reading(token, "Punct-Quote"); }

bool is_punct_sentence(Token const* token) { return first_reading_is(token, "Punct-Sent"); }

// Exact equality, so a first reading such as "Punct-Sent" does not count here.
bool is_line_breaker(Token const* token) { return first_reading_is(token, "Punct"); }

bool is_punct_line(Token const* token) { return first_reading_is(token, "Punct-Line"); }

// Only the first byte of the literal is tested; an empty literal gives false.
bool is_colum(Token const* token) {
  return !token->literal.empty() && token->literal.front() == ':';
}

bool is_abbrev(Token const* token) { return has_own_property(token, "abbrev"); }

// The whole literal is looked up as a key, so a literal with characters besides the quote gives
// false.
bool is_opening_quote(Token const* token) {
  return closing_quote_map().count(token->literal) != 0;
}

// A function-local static, initialised once even when first called from several threads; every
// call returns the same object.
std::map<std::string, std::pair<std::string, std::string>> const& closing_quote_map() {
  static std::map<std::string, std::pair<std::string, std::string>> const map{
      {"\"", {"\"", ""}},
      {"\u201E", {"\u201C", "\""}},
      {"'", {"'", ""}},
      {"\u00AB", {"\u00BB", ""}},
      {"\u201C", {"\u201D", "\u201C"}},
      {"\u201D", {"\u201C", "\u201D"}},
      {"\u2019", {"\u2018", ""}},
      {"\u2018", {"\u2019", ""}},
  };
  return map;
}

}  // namespace qor
