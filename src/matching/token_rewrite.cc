/*
 * Applies the JSON array in the call concept's "_tokens" attribute to the tokens that follow the
 * call, pairing the k-th element with the k-th token. For each token, the handler sets the
 * literal, passes the morphology to add_morphdata and the properties to set_properties, then
 * clears the encoded ids. The call is marked deleted only when the attribute is empty or the loop
 * runs to its end. The handler always returns an empty string.
 */
#include "matching/token_rewrite.h"

#include <iostream>

#include <nlohmann/json.hpp>

#include "document/annotation.h"
#include "document/navigation.h"

namespace qor {
namespace {

void warn(char const* message, nlohmann::json const& value) {
  std::cerr << message << value.dump();
}

// True only for an object whose "pos" and "stem" both exist and are strings, so any non-object
// gives false.
bool has_pos_and_stem(nlohmann::json const& value) {
  if (!value.is_object()) return false;
  auto const pos = value.find("pos");
  auto const stem = value.find("stem");
  return pos != value.end() && stem != value.end() && pos->is_string() && stem->is_string();
}

// Reads only pos and stem, with weight 1.0, so a "components" key inside a component is ignored
// and rewritten compounds are one level deep.
MorphData make_reading(nlohmann::json const& value) {
  return MorphData(value["pos"].get<std::string>(), value["stem"].get<std::string>(), 1.0);
}

// Old properties are always cleared first. For an object the values, not the keys, become
// properties. Any value that is not a string makes get throw after the set has already been
// emptied.
void set_properties(Token& token, nlohmann::json const& properties) {
  token.properties.clear();
  if (properties.is_null()) return;
  if (properties.is_array() || properties.is_object()) {
    for (auto const& value : properties) token.properties.insert(value.get<std::string>());
    return;
  }
  token.properties.insert(properties.get<std::string>());
}

}  // namespace

void add_morphdata(std::list<MorphData>& readings, nlohmann::json const& morphology) {
  // A non-object gets this warning and, since has_pos_and_stem then fails too, the next one as
  // well.
  if (!morphology.is_object()) warn("Domain:Warning: morphology is not an object:", morphology);
  if (!has_pos_and_stem(morphology)) {
    warn("Domain:Warning: morphology does not have a pos and stem or are not string objects",
         morphology);
    return;
  }
  readings.clear();
  MorphData& reading = readings.emplace_back(make_reading(morphology));
  auto const components = morphology.find("components");
  if (components == morphology.end()) return;
  if (!components->is_array()) {
    warn("Domain:Warning: components is not an array:", *components);
    return;
  }
  reading.components.clear();
  // Each bad component is skipped with a warning while the valid ones are still kept.
  for (auto const& component : *components) {
    if (!component.is_object()) {
      warn("Domain:Warning: component is not an object:", component);
    } else if (!has_pos_and_stem(component)) {
      warn("Domain:Warning: component does not have a pos and stem:", component);
    } else {
      reading.components.push_back(make_reading(component));
    }
  }
}

std::string RewriteHandler::operator()(runtime::Context const& context) const {
  Concept* const call = context.concept;
  if (call == nullptr) return std::string();
  std::string const& text = call->get_attribute("_tokens");
  if (text.empty()) {
    call->state.set(Concept::deleted);
    return std::string();
  }
  nlohmann::json const tokens = nlohmann::json::parse(text);
  Token* token = find_next_token(RawPtrIterator(call), 1);
  // With no token after the call, the call is left in place rather than marked deleted.
  if (token == nullptr) return std::string();
  if (!tokens.is_array()) {
    warn("Domain:Warning: tokens is not an array:", tokens);
    return std::string();
  }
  for (auto const& element : tokens) {
    // Elements beyond the last token that can be found are ignored.
    if (token == nullptr) break;
    if (!element.is_object()) {
      warn("Domain:Warning: token is not an object:", tokens);
      return std::string();
    }
    auto const literal = element.find("literal");
    if (literal != element.end()) {
      if (!literal->is_string()) {
        warn("Domain:Warning: literal is not a string:", *literal);
        // Tokens already rewritten by earlier elements keep their changes.
        return std::string();
      }
      token->literal = literal->get<std::string>();
    }
    auto const morphology = element.find("morphology");
    if (morphology != element.end()) add_morphdata(token->morph_data, *morphology);
    auto const properties = element.find("properties");
    if (properties != element.end()) set_properties(*token, *properties);
    token->encoded_ids.clear();
    token = find_next_token(RawPtrIterator(token), 1);
  }
  call->state.set(Concept::deleted);
  return std::string();
}

}  // namespace qor
