/*
 * Builds lookup conditions from the language configuration's JSON and tests tokens against them.
 * make_conditions walks the "conditions" array and passes each element to condition_factory.
 * condition_factory picks a subclass by "type" through make_test, then applies the optional
 * "action" and "input" to the new object. The base class holds the action code and the input
 * functor that every kind shares, and each subclass supplies only is_valid. get_condition tries
 * the conditions in list order and returns a non-owning pointer into the list's shared_ptrs.
 */
#include "language/lookup_condition.h"

#include <nlohmann/json.hpp>

#include "document/token_predicates.h"
#include "foundation/exception.h"
#include "foundation/pos_table.h"

namespace qor {
namespace {

// Every configuration error built by configuration_error starts with this prefix, followed by the
// detail.
constexpr char kConfigurationError[] = "Invalid language configuration in conditions sections. ";

[[noreturn]] void configuration_error(char const* what) {
  throw Exception(std::string(kConfigurationError) + what);
}

// For "pos", the value is tried first as a root class name. A nonzero root id gives an exact class
// test; a root id of 0 falls back to matching the value as a part-of-speech prefix.
std::shared_ptr<LookupConditionInterface> make_test(nlohmann::json const& element) {
  // The value is compared with string literals, so a "type" that is not a string matches none of
  // them and ends at "type not supported".
  nlohmann::json const& type = element.at("type");
  if (type == "pos") {
    std::string const value = element.at("value").get<std::string>();
    std::uint32_t const root_id = language::pos_table::get_root_pos_id(value);
    if (root_id != 0) return std::make_shared<PosIdLookup>(root_id);
    return std::make_shared<PosStartWithLookup>(value);
  }
  if (type == "property") {
    return std::make_shared<PropertyLookup>(element.at("value").get<std::string>());
  }
  if (type == "regex") {
    return std::make_shared<RegexLookup>(element.at("value").get<std::string>());
  }
  configuration_error("type not supported");
}

}  // namespace

LookupConditionInterface::~LookupConditionInterface() = default;

// Under merge the token is left untouched. Under overwrite both the property set and the readings
// are emptied, so the readings appended afterwards are the only ones.
void LookupConditionInterface::action(Token& token) const {
  if (action_ != kOverwrite) return;
  token.properties.clear();
  token.morph_data.clear();
}

// The returned reference points into the token. With the stem input it points at the first
// reading's stem, so it is invalidated once action clears the readings.
std::string const& LookupConditionInterface::text(Token const& token) const {
  return input_(token);
}

// "lemma" and "stem" both select the stem functor.
void LookupConditionInterface::set_input(std::string const& input) {
  if (input == "literal") {
    input_ = LookupConditionInputLiteral();
  } else if (input == "lemma" || input == "stem") {
    input_ = LookupConditionInputStem();
  } else {
    throw Exception(
        "Invalid input configuration in conditions sections. unknown input_type, choices "
        "[literal,lemma]");
  }
}

void LookupConditionInterface::set_action(std::string const& action) {
  if (action == "overwrite") {
    action_ = kOverwrite;
  } else if (action == "merge") {
    action_ = kMerge;
  } else {
    configuration_error("unknown action, choices [overwrite,merge]");
  }
}

bool PosIdLookup::is_valid(Token const& token) const {
  return has_pos_components(&token, root_id_);
}

bool PosStartWithLookup::is_valid(Token const& token) const {
  return has_pos_components(&token, prefix_);
}

// Example: "nf,!abbrev" (size 10) first gives ("nf", false) from 0 to 2, then ("abbrev", true)
// from 4 to 10. The next begin is 11, which ends the loop. The `<=` bound lets the piece after the
// last comma be read.
PropertyLookup::PropertyLookup(std::string const& value) {
  std::size_t begin = 0;
  while (begin <= value.size()) {
    std::size_t end = value.find(',', begin);
    if (end == std::string::npos) end = value.size();
    if (end > begin) {
      bool const negated = value[begin] == '!';
      std::size_t const name = begin + (negated ? 1 : 0);
      entries_.emplace_back(value.substr(name, end - name), negated);
    }
    begin = end + 1;
  }
}

// An entry fails when the property's presence equals its negated flag, so a missing required name
// or a present forbidden one rejects the token. An empty entry list accepts every token.
bool PropertyLookup::is_valid(Token const& token) const {
  for (auto const& [name, negated] : entries_) {
    if (has_token_property(token, name) == negated) return false;
  }
  return true;
}

bool RegexLookup::is_valid(Token const& token) const { return regex_.regex_match(token.literal); }

// Without a "conditions" member, the only condition requires the property "nf".
LookupConditions make_conditions(nlohmann::json const& config) {
  if (!config.is_object() || !config.contains("conditions")) {
    return {std::make_shared<PropertyLookup>("nf")};
  }
  LookupConditions conditions;
  for (nlohmann::json const& element : config["conditions"]) {
    conditions.push_back(condition_factory(element));
  }
  return conditions;
}

std::shared_ptr<LookupConditionInterface> condition_factory(nlohmann::json const& element) {
  // This check runs before make_test, so element.at("type") inside make_test cannot throw.
  if (!element.is_object() || !element.contains("type")) configuration_error("type missing");
  std::shared_ptr<LookupConditionInterface> condition = make_test(element);
  if (element.contains("action")) condition->set_action(element["action"].get<std::string>());
  if (element.contains("input")) condition->set_input(element["input"].get<std::string>());
  return condition;
}

// List order decides: an earlier condition that accepts the token hides every later one.
LookupConditionInterface const* get_condition(LookupConditions const& conditions,
                                              Token const& token) {
  for (auto const& condition : conditions) {
    if (condition->is_valid(token)) return condition.get();
  }
  return nullptr;
}

}  // namespace qor
