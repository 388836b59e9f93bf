/*
 * Converts the domain build's tables to and from JSON values through to_json and from_json
 * overloads, which id_tables.cc and the JSON library select by type. Each reader converts into a
 * local value and assigns it only at the end, so a conversion error (a JSON library type_error or
 * out_of_range) leaves the destination as it was. Concept definitions are the intricate part:
 * add_one sorts a stored value form into a pair or an array to descend into, add_attribute_object
 * walks nested arrays, and target_list keeps a list of targets whole for
 * ConceptDefinitionsToExtend. A target has two stored forms: the tagged object inside definitions
 * and the bare [uri, pairs] array inside lexicon entries.
 */
#include "format/table_json.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <variant>

#include "foundation/json_limits.h"

namespace qor {
namespace compiler {
namespace {

using ast::node::AssignCaptureGroup;
using nlohmann::json;
using DefinitionPairs = AttributeCollectionMap::mapped_type;

// The "type" tags of the object value forms; a reader dispatches on these exact strings, so
// renaming one orphans stored tables.
char const kTarget[] = "AssignCaptureGroup";
char const kTargetList[] = "vector<AssignCaptureGroup>";
char const kPairList[] = "AttributeCollection";
// What to_variant_string gives for both list alternatives; their contents are not rendered.
char const kListRendering[] = "<T>";

// All form errors share the JSON library's type_error id 302, with the offending value's type name
// appended, so callers catch them like the library's own conversion errors.
[[noreturn]] void form_error(std::string const& what, json const& value) {
  throw json::type_error::create(302, what + value.type_name(), &value);
}

void require_object(json const& value) {
  if (!value.is_object()) form_error("type must be object, but is ", value);
}

void require_array(json const& value) {
  if (!value.is_array()) form_error("type must be array, but is ", value);
}

// A missing member is a conversion error rather than a null value, so readers never see an absent
// "function" or "array" as empty.
json const& member(json const& object, char const* name) {
  auto const found = object.find(name);  // end() for a value that is no object
  if (found == object.end()) form_error(std::string("missing member \"") + name + "\" in ", object);
  return *found;
}

std::string const& text(json const& value) {
  if (!value.is_string()) form_error("type must be string, but is ", value);
  return value.get_ref<std::string const&>();
}

// The "type" member of a value form; "" when it is no string.
std::string const& form_type(json const& object) {
  static std::string const kNone;
  // A form without "type" throws here through member; only a "type" that is present but not a
  // string yields the empty tag, which matches no form.
  auto const* type = member(object, "type").get_ptr<std::string const*>();
  return type != nullptr ? *type : kNone;
}

// A number of type T. One that does not fit is a conversion error like a
// value of another type, where its low bits could pass for another id; so
// is one with a fraction, which no writer stores and which would pass for
// the id of its whole part.
template <class T>
T number(json const& value) {
  if (!value.is_number()) form_error("type must be number, but is ", value);
  T whole = 0;
  try {
    // The range error is rethrown as the JSON library's out_of_range (id 406), so readers that
    // catch nlohmann::json::exception also catch it. The range check runs before the fraction
    // check below.
    whole = json_integer<T>(value);
  } catch (std::out_of_range const& error) {
    throw json::out_of_range::create(406, error.what(), &value);
  }
  // For example, 1e3 passes as 1000, while 1.5 throws even though its whole part fits.
  if (value.is_number_float() && std::trunc(value.get<double>()) != value.get<double>()) {
    throw json::type_error::create(302, "number must be whole, but is " + value.dump(), &value);
  }
  return whole;
}

json pairs_to_json(AttributeList const& pairs) {
  json array = json::array();
  for (auto const& pair : pairs) array.push_back(json::array({pair.first, pair.second}));
  return array;
}

AttributeList pairs_from_json(json const& array) {
  require_array(array);
  AttributeList pairs;
  pairs.reserve(array.size());
  for (json const& pair : array) {
    // Elements after the second are ignored: ["k","v","x"] reads as ("k","v").
    if (!pair.is_array() || pair.size() < 2)
      form_error("a pair must be an array of two, not ", pair);
    pairs.emplace_back(text(pair[0]), text(pair[1]));
  }
  return pairs;
}

// Appends the pair that `value` stands for by itself, or returns the array
// whose elements stand for the pairs (an array, or the "array" of a list of
// targets); null when there is nothing more to read.
json const* add_one(std::string const& name, json const& value, DefinitionPairs& pairs) {
  // Numbers, booleans, null and objects of an unknown type fall through to the final nullptr and
  // add nothing.
  if (value.is_string()) {
    pairs.emplace_back(name, value.get<std::string>());
  } else if (value.is_array()) {
    return &value;
  } else if (value.is_object()) {
    std::string const& type = form_type(value);
    if (type == kTarget) {
      AssignCaptureGroup target;
      compiler::from_json(value, target);
      pairs.emplace_back(name, std::move(target));
    } else if (type == kTargetList) {
      auto const array = value.find("array");
      // A list of targets written empty has no "array" member (attribute_to_json only creates it
      // on the first push), so a missing member means an empty list here, not an error.
      if (array == value.end()) return nullptr;  // the writer's empty list
      require_array(*array);
      return &*array;
    } else if (type == kPairList) {
      pairs.emplace_back(name, pairs_from_json(member(value, "array")));
    }
  }
  return nullptr;
}

// The targets of the value form of a list of targets, when `value` is one
// whose elements are all targets (an empty list among them); none for any
// other value.
std::optional<std::vector<AssignCaptureGroup>> target_list(json const& value) {
  if (!value.is_object() || form_type(value) != kTargetList) return std::nullopt;
  std::vector<AssignCaptureGroup> targets;
  auto const array = value.find("array");
  if (array == value.end()) return targets;  // the writer's empty list
  // A target-list "array" that is not an array yields none, so the caller falls back to
  // add_attribute_object, whose require_array then reports it.
  if (!array->is_array()) return std::nullopt;
  targets.reserve(array->size());
  for (json const& element : *array) {
    // One non-target element makes the whole list fall back to one pair per element; an object
    // element without "type" throws in form_type.
    if (!element.is_object() || form_type(element) != kTarget) return std::nullopt;
    compiler::from_json(element, targets.emplace_back());
  }
  return targets;
}

// Reads the definitions, keeping a list of targets whole when
// `keep_target_lists` (ConceptDefinitionsToExtend), else giving each of its
// targets a pair of its own.
void read_definitions(json const& stored, AttributeCollectionMap& table, bool keep_target_lists) {
  // A null table reads as empty. A null concept list passes the check below and iterates zero
  // times, giving the concept an empty definition.
  AttributeCollectionMap read;
  if (!stored.is_null()) {
    require_object(stored);
    for (auto const& concept : stored.items()) {
      json const& list = concept.value();
      if (!list.is_null()) require_array(list);
      DefinitionPairs pairs;
      for (json const& pair : list) {
        if (!pair.is_array() || pair.size() < 2) {
          form_error("a definition pair must be an array of two, not ", pair);
        }
        std::string const& name = text(pair[0]);
        if (keep_target_lists) {
          // For ConceptDefinitionsToExtend a stored list of targets becomes one pair holding the
          // vector, so it compares equal to a freshly parsed statement.
          if (auto targets = target_list(pair[1])) {
            pairs.emplace_back(name, std::move(*targets));
            continue;
          }
        }
        add_attribute_object(name, pair[1], pairs);
      }
      read.emplace(concept.key(), std::move(pairs));
    }
  }
  table = std::move(read);
}

}  // namespace

void to_json(json& stored, StringStringMap const& table) {
  // Assigning the first key turns null into an object, so an empty table is stored as null, not
  // "{}".
  stored = nullptr;
  for (auto const& entry : table) stored[entry.first] = entry.second;
}

void from_json(json const& stored, StringStringMap& table) {
  StringStringMap read;
  if (!stored.is_null()) {
    require_object(stored);
    for (auto const& entry : stored.items()) read.emplace(entry.key(), text(entry.value()));
  }
  table = std::move(read);
}

void to_json(json& stored, Id2Info const& table) {
  stored = json::object();
  for (auto const& entry : table) stored[entry.first] = entry.second.id;
}

void from_json(json const& stored, Id2Info& table) {
  require_object(stored);
  Id2Info read;
  for (auto const& entry : stored.items()) {
    read[entry.key()].id = number<std::uint64_t>(entry.value());
  }
  table = std::move(read);
}

void to_json(json& stored, HashInfoType const& table) {
  stored = json::object();
  for (auto const& [type, hash] : table) stored[type] = hash;
}

void from_json(json const& stored, HashInfoType& table) {
  require_object(stored);
  HashInfoType read;
  for (auto const& entry : stored.items()) {
    read[entry.key()] = number<std::uint64_t>(entry.value());
  }
  table = std::move(read);
}

void to_json(json& stored, AttributeCollectionMap const& table) {
  stored = nullptr;
  for (auto const& concept : table) {
    // push_back turns null into an array, so a concept with no pairs stores null, which
    // read_definitions reads back as an empty list.
    json pairs;  // null for an empty list
    for (auto const& pair : concept.second) {
      pairs.push_back(json::array({pair.first, std::visit(attribute_to_json(), pair.second)}));
    }
    stored[concept.first] = std::move(pairs);
  }
}

void from_json(json const& stored, AttributeCollectionMap& table) {
  read_definitions(stored, table, false);
}

void from_json(json const& stored, ConceptDefinitionsToExtend& table) {
  read_definitions(stored, table, true);
}

void to_json(json& stored, IDCollection const& table) {
  stored = json::array();
  for (std::uint32_t const id : table.ids) stored.push_back(id);
}

void from_json(json const& stored, IDCollection& table) {
  require_array(stored);
  IDCollection read;
  read.ids.reserve(stored.size());
  for (json const& id : stored) read.ids.push_back(number<std::uint32_t>(id));
  table = std::move(read);
}

void to_json(json& stored, IdInfo const& info) { stored = info.id; }

void from_json(json const& stored, IdInfo& info) { info.id = number<std::uint64_t>(stored); }

void to_json(json& stored, EntryInfo const& entry) {
  json target;
  ast::node::to_json(target, entry.target);
  // Uses the bare array form of the target, not the tagged object. canonical, line and column are
  // not stored, and from_json leaves them unchanged.
  stored = json::array({std::move(target), entry.text, entry.added});
}

void from_json(json const& stored, EntryInfo& entry) {
  require_array(stored);
  AssignCaptureGroup target;
  ast::node::from_json(stored.at(0), target);
  std::string const& entry_text = text(stored.at(1));
  // A short array throws out_of_range from at() and a non-boolean throws from get; the entry's
  // fields are assigned only after all three reads succeed.
  bool const added = stored.at(2).get<bool>();
  entry.target = std::move(target);
  entry.text = entry_text;
  entry.added = added;
}

void to_json(json& stored, AssignCaptureGroup const& target) {
  // "attributes" is left out when empty; from_json treats its absence as an empty list.
  stored = {{"function", target.uri()}, {"type", kTarget}};
  if (!target.attributes().empty()) stored["attributes"] = pairs_to_json(target.attributes());
}

void from_json(json const& stored, AssignCaptureGroup& target) {
  // An object of another type leaves the target unchanged instead of throwing.
  if (form_type(stored) != kTarget) return;
  std::string const& uri = text(member(stored, "function"));
  auto const attributes = stored.find("attributes");
  target = AssignCaptureGroup(
      uri, attributes == stored.end() ? AttributeList() : pairs_from_json(*attributes));
}

void to_json(json& stored, AttributeList const& pairs) {
  stored = {{"array", pairs_to_json(pairs)}, {"type", kPairList}};
}

void from_json(json const& stored, AttributeList& pairs) {
  // Only "array" is read; the "type" tag is not checked.
  pairs = pairs_from_json(member(stored, "array"));
}

// This is the text rendering (lists become "<T>"), not the value form that attribute_to_json
// writes, so it does not read back: from_json accepts only a string.
void to_json(json& stored, DefinitionValue const& value) { stored = to_variant_string(value); }

void from_json(json const& stored, DefinitionValue& value) { value = text(stored); }

std::string attribute_to_string::operator()(std::string const& text) const { return text; }

std::string attribute_to_string::operator()(AssignCaptureGroup const&) const {
  return "qor::compiler::ast::node::AssignCaptureGroup";
}

std::string attribute_to_string::operator()(std::vector<AssignCaptureGroup> const&) const {
  return kListRendering;
}

std::string attribute_to_string::operator()(AttributeList const&) const { return kListRendering; }

std::string to_variant_string(DefinitionValue const& value) {
  return std::visit(attribute_to_string(), value);
}

json attribute_to_json::operator()(std::string const& text) const { return text; }

json attribute_to_json::operator()(AssignCaptureGroup const& target) const {
  json stored;
  compiler::to_json(stored, target);
  return stored;
}

json attribute_to_json::operator()(std::vector<AssignCaptureGroup> const& targets) const {
  json stored = {{"type", kTargetList}};
  // stored["array"] is created on the first push_back, so an empty vector gets no "array" member.
  for (auto const& target : targets) stored["array"].push_back((*this)(target));
  return stored;
}

json attribute_to_json::operator()(AttributeList const& pairs) const {
  json stored;
  compiler::to_json(stored, pairs);
  return stored;
}

// Adds every pair that `value` stands for under the one name `name`, flattening nested arrays in
// order. For name "p" and ["a",["b"],"c"] the result is (p,a),(p,b),(p,c).
void add_attribute_object(std::string const& name, json const& value, DefinitionPairs& list) {
  // The arrays entered and the position reached in each, so that nesting
  // does not recurse.
  std::vector<std::pair<json::const_iterator, json::const_iterator>> open;
  if (json const* array = add_one(name, value, list))
    open.emplace_back(array->begin(), array->end());
  // An explicit stack of iterator pairs takes the place of recursion, so deeply nested stored
  // arrays cannot exhaust the call stack.
  while (!open.empty()) {
    auto& top = open.back();
    if (top.first == top.second) {
      open.pop_back();
      continue;
    }
    json const& element = *top.first++;
    if (json const* array = add_one(name, element, list)) {
      open.emplace_back(array->begin(), array->end());
    }
  }
}

namespace ast {
namespace node {

void to_json(json& stored, AssignCaptureGroup const& target) {
  // Always a two-element array; the pairs array is written even when empty, because from_json
  // requires its second element.
  stored = json::array({target.uri(), pairs_to_json(target.attributes())});
}

void from_json(json const& stored, AssignCaptureGroup& target) {
  require_array(stored);
  std::string const& uri = text(stored.at(0));
  // at() throws out_of_range for an array shorter than two, and the pairs must be an array.
  target = AssignCaptureGroup(uri, pairs_from_json(stored.at(1)));
}

}  // namespace node
}  // namespace ast

}  // namespace compiler
}  // namespace qor
