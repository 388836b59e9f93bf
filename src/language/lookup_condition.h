// Lookup conditions: which tokens of a document that arrives already
// analysed are looked up again, which text of theirs is looked up, and
// whether the new readings replace or join the old ones. A language lists
// them under "conditions" in its configuration:
//
//   "conditions": [{"type": "pos", "value": "Nn", "input": "stem"},
//                  {"type": "property", "value": "nf,!abbrev", "action": "merge"},
//                  {"type": "regex", "value": "[0-9]+"}]
//
// "type" picks the test ("pos": a reading or one of its components has the
// root class, or a part of speech beginning with the value; "property": every
// listed property present, every "!"-prefixed one absent; "regex": the
// expression matches the whole literal). "input" is "literal" (default) or
// "lemma"/"stem" (the first reading's stem); "action" is "overwrite"
// (default: properties and readings are cleared before the new readings are
// added) or "merge". The first condition that accepts a token applies.
//
// Conditions are built once when the language loads and then shared
// read-only by every document of the language.

#ifndef ZENTAK_LANGUAGE_LOOKUP_CONDITION_H_
#define ZENTAK_LANGUAGE_LOOKUP_CONDITION_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "document/annotation.h"
#include "foundation/regex.h"

namespace qor {

// The text of a token that is looked up.
struct LookupConditionInputLiteral {
  std::string const& operator()(Token const& token) const { return token.literal; }
};

// The stem of the first reading; the literal for a token without readings.
struct LookupConditionInputStem {
  std::string const& operator()(Token const& token) const {
    return token.morph_data.empty() ? token.literal : token.morph_data.front().stem;
  }
};

class LookupConditionInterface {
 public:
  static constexpr std::int32_t kOverwrite = 0;
  static constexpr std::int32_t kMerge = 1;

  // True when the condition selects `token`.
  virtual bool is_valid(Token const& token) const = 0;
  // Prepares `token` for its new readings: overwrite clears its properties
  // and readings, merge keeps them. Called only when the lookup found
  // something.
  virtual void action(Token& token) const;
  // The text of `token` to look up.
  virtual std::string const& text(Token const& token) const;
  // "literal", "lemma" or "stem". Throws qor::Exception "Invalid input
  // configuration in conditions sections. unknown input_type, choices
  // [literal,lemma]" for anything else.
  virtual void set_input(std::string const& input);
  // "overwrite" or "merge". Throws qor::Exception "Invalid language
  // configuration in conditions sections. unknown action, choices
  // [overwrite,merge]" for anything else.
  virtual void set_action(std::string const& action);
  virtual ~LookupConditionInterface();

  std::int32_t action_type() const { return action_; }

 private:
  std::int32_t action_ = kOverwrite;
  std::function<std::string const&(Token const&)> input_ = LookupConditionInputLiteral();
};

// Some reading, or a component of one, has the root class `root_id`.
class PosIdLookup : public LookupConditionInterface {
 public:
  explicit PosIdLookup(std::uint32_t root_id) : root_id_(root_id) {}
  bool is_valid(Token const& token) const override;
  std::uint32_t root_id() const { return root_id_; }

 private:
  std::uint32_t root_id_;
};

// Some reading, or a component of one, has a part of speech that begins
// with the prefix.
class PosStartWithLookup : public LookupConditionInterface {
 public:
  explicit PosStartWithLookup(std::string prefix) : prefix_(std::move(prefix)) {}
  bool is_valid(Token const& token) const override;
  std::string const& prefix() const { return prefix_; }

 private:
  std::string prefix_;
};

// Every property is present (property set or a reading's features), every
// negated one absent.
class PropertyLookup : public LookupConditionInterface {
 public:
  // (name, negated) pairs.
  using Entries = std::vector<std::pair<std::string, bool>>;

  // From a comma-separated list, "!" marking a negated name; empty pieces
  // are ignored (",nf," is "nf").
  explicit PropertyLookup(std::string const& value);
  bool is_valid(Token const& token) const override;
  Entries const& entries() const { return entries_; }

 private:
  Entries entries_;
};

// The expression matches the whole literal, whatever the input is.
class RegexLookup : public LookupConditionInterface {
 public:
  // Throws the regular-expression library's error for an invalid pattern.
  explicit RegexLookup(std::string const& pattern) : regex_(pattern, false) {}
  bool is_valid(Token const& token) const override;

 private:
  Regex regex_;
};

// Accepts every token.
class AnyLookup : public LookupConditionInterface {
 public:
  bool is_valid(Token const&) const override { return true; }
};

using LookupConditions = std::vector<std::shared_ptr<LookupConditionInterface>>;

// The conditions of a language configuration: one PropertyLookup on "nf"
// when it is not an object or has no "conditions", else one per element.
// Throws what condition_factory throws.
LookupConditions make_conditions(nlohmann::json const& config);

// The condition of one configuration element. Throws qor::Exception
// "Invalid language configuration in conditions sections. type missing"
// (not an object, or no "type") and "... type not supported", the errors of
// set_action and set_input, the JSON library's type error for a "value",
// "action" or "input" that is not a string, and the regular-expression
// error of an invalid "regex" value.
std::shared_ptr<LookupConditionInterface> condition_factory(nlohmann::json const& element);

// The first condition that accepts `token`; null when none does.
LookupConditionInterface const* get_condition(LookupConditions const& conditions,
                                              Token const& token);

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_LOOKUP_CONDITION_H_
