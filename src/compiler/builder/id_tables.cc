/*
 * Writes and reads the stored JSON form of the builder's tables: text maps, id tables of which
 * only each entry's id is kept, and attribute collections whose values are strings, capture
 * targets, target lists or pair lists. On writing, ValueForm tags each value that is not a string
 * with a "type" member. On reading, parse_first_members parses the stream, and
 * add_attribute_object turns each tagged value back into definition pairs. Each reader converts
 * into a fresh table and moves it into the caller's only after the whole conversion succeeds, so a
 * form error leaves the caller's table unchanged.
 */
#include "compiler/builder/id_tables.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

namespace qor {
namespace compiler {
namespace {

using ast::node::AssignCaptureGroup;
using nlohmann::json;

// Tags in the "type" member of stored objects. add_attribute_object compares against the same
// arrays, so writer and reader must keep the same text.
char const kTarget[] = "AssignCaptureGroup";
char const kTargetList[] = "vector<AssignCaptureGroup>";
char const kPairList[] = "AttributeCollection";

// Parses all of `in`, keeping the first of several members with one name in
// the top-level object.
json parse_first_members(std::istream& in) {
  std::set<std::string> names;
  // A key event at depth 1 whose name was seen before returns false, so the library drops that key
  // and its value. For {"a":"x","a":"y"} only "x" is kept.
  return json::parse(in, [&names](int depth, json::parse_event_t event, json& parsed) {
    return event != json::parse_event_t::key || depth != 1 ||
           names.insert(parsed.get<std::string>()).second;
  });
}

// Raised as type_error 302, a json::exception, so the readers' handlers catch it like a library
// error, with the value's type name appended.
[[noreturn]] void form_error(std::string const& what, json const& value) {
  throw json::type_error::create(302, what + value.type_name(), &value);
}

json const& member(json const& object, char const* name) {
  auto const found = object.find(name);
  if (found == object.end()) form_error(std::string("missing member \"") + name + "\" in ", object);
  return *found;
}

std::string const& text(json const& value) {
  if (!value.is_string()) form_error("type must be string, but is ", value);
  return value.get_ref<std::string const&>();
}

json pairs_to_json(AttributeList const& pairs) {
  json array = json::array();
  for (auto const& pair : pairs) array.push_back(json::array({pair.first, pair.second}));
  return array;
}

AttributeList pairs_from_json(json const& array) {
  if (!array.is_array()) form_error("type must be array, but is ", array);
  AttributeList pairs;
  for (json const& pair : array) {
    // Members beyond the second are ignored; fewer than two is a form error.
    if (!pair.is_array() || pair.size() < 2)
      form_error("a pair must be an array of two, not ", pair);
    pairs.emplace_back(text(pair[0]), text(pair[1]));
  }
  return pairs;
}

json target_to_json(AssignCaptureGroup const& target) {
  json object = {{"function", target.uri()}, {"type", kTarget}};
  // The member is written only when there are attributes; the reader takes its absence as an empty
  // list.
  if (!target.attributes().empty()) object["attributes"] = pairs_to_json(target.attributes());
  return object;
}

struct ValueForm {
  json operator()(std::string const& value) const { return value; }
  json operator()(AssignCaptureGroup const& target) const { return target_to_json(target); }
  json operator()(std::vector<AssignCaptureGroup> const& targets) const {
    json object = {{"type", kTargetList}};
    // The "array" member appears with the first push_back. An empty target list writes only
    // "type", which the reader accepts because it checks contains("array").
    for (auto const& target : targets) object["array"].push_back(target_to_json(target));
    return object;
  }
  json operator()(AttributeList const& pairs) const {
    return {{"array", pairs_to_json(pairs)}, {"type", kPairList}};
  }
};

using DefinitionPairs = AttributeCollectionMap::mapped_type;

// Appends the pairs that the stored value `value` of property `name` stands
// for.
void add_attribute_object(std::string const& name, json const& value, DefinitionPairs& pairs) {
  // Arrays recurse, so a target list yields one pair per target, all under the same name. Null,
  // numbers, booleans and objects with an unknown or non-string "type" add nothing; a missing
  // "type" throws.
  if (value.is_string()) {
    pairs.emplace_back(name, value.get<std::string>());
  } else if (value.is_array()) {
    for (json const& element : value) add_attribute_object(name, element, pairs);
  } else if (value.is_object()) {
    auto const* stored_type = member(value, "type").get_ptr<std::string const*>();
    std::string const type = stored_type != nullptr ? *stored_type : std::string();
    if (type == kTarget) {
      AttributeList attributes;
      if (value.contains("attributes")) attributes = pairs_from_json(value["attributes"]);
      pairs.emplace_back(name, AssignCaptureGroup(text(member(value, "function")), attributes));
    } else if (type == kTargetList) {
      if (value.contains("array")) add_attribute_object(name, value["array"], pairs);
    } else if (type == kPairList) {
      pairs.emplace_back(name, pairs_from_json(member(value, "array")));
    }
  }
}

std::uint64_t id_from_json(json const& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) return static_cast<std::uint64_t>(value.get<std::int64_t>());
  if (value.is_number_float()) {
    double const whole = std::trunc(value.get<double>());
    // Modulo 2^64 like an integer, within the range where that is defined.
    if (whole >= 0 && whole < 18446744073709551616.0) return static_cast<std::uint64_t>(whole);
    if (whole < 0 && whole >= -9223372036854775808.0) {
      return static_cast<std::uint64_t>(static_cast<std::int64_t>(whole));
    }
  }
  // Reached for non-numbers, for out-of-range floats and for NaN, since every comparison with NaN
  // is false.
  form_error("type must be number, but is ", value);
}

// Converts the stored value with `convert` and replaces the table by the
// result (null reads as an empty table); on an error of form reports it
// under `name` and keeps the table.
template <typename Table, typename Convert>
void read_table(Table& table, std::istream& in, char const* name, Convert convert) {
  // The parse sits outside the try, so a parse_error for text that is not JSON reaches the caller.
  json const stored = parse_first_members(in);
  try {
    Table read;
    if (!stored.is_null()) {
      if (!stored.is_object()) form_error("type must be object, but is ", stored);
      convert(stored, read);
    }
    table = std::move(read);
  } catch (json::exception const& error) {
    std::cout << "Invalid json stream " << name << error.what() << std::endl;
  }
}

}  // namespace

void ostream(StringStringMap const& table, std::ostream& out) {
  // A default json is null, and the first string-keyed operator[] makes it an object, so an empty
  // map writes null.
  json stored;  // null for an empty table
  for (auto const& entry : table) stored[entry.first] = entry.second;
  out << stored;
}

void ostream(Id2Info const& table, std::ostream& out) {
  // Starts as an object, so an empty table writes {}; the Id2Info reader rejects null.
  json stored = json::object();
  for (auto const& entry : table) stored[entry.first] = entry.second.id;
  out << stored;
}

void ostream(AttributeCollectionMap const& table, std::ostream& out) {
  json stored;  // null for an empty table
  for (auto const& concept : table) {
    // push_back on null makes an array, so a concept with no pairs writes null, which the reader
    // takes as an empty list.
    json pairs;  // null for an empty list
    for (auto const& pair : concept.second) {
      // std::visit picks the ValueForm overload for the alternative the value holds.
      pairs.push_back(json::array({pair.first, std::visit(ValueForm(), pair.second)}));
    }
    stored[concept.first] = std::move(pairs);
  }
  out << stored;
}

void istream(StringStringMap& table, std::istream& in) {
  read_table(table, in, "StringStringMap", [](json const& stored, StringStringMap& read) {
    for (auto const& entry : stored.items()) read.emplace(entry.key(), text(entry.value()));
  });
}

void istream(Id2Info& table, std::istream& in) {
  // A table that is not an object, null included, reads as a silent error.
  json const stored = parse_first_members(in);
  try {
    if (!stored.is_object()) form_error("type must be object, but is ", stored);
    Id2Info read;
    // operator[] default-constructs each entry; only its id comes from the stored value.
    for (auto const& entry : stored.items()) read[entry.key()].id = id_from_json(entry.value());
    table = std::move(read);
  } catch (json::exception const&) {
  }
}

void istream(AttributeCollectionMap& table, std::istream& in) {
  read_table(table, in, "AttributeCollectionMap",
             [](json const& stored, AttributeCollectionMap& read) {
               for (auto const& concept : stored.items()) {
                 json const& list = concept.value();
                 // Null passes the check, and iterating a null json visits nothing, so the concept
                 // gets an empty list.
                 if (!list.is_null() && !list.is_array()) {
                   form_error("type must be array, but is ", list);
                 }
                 DefinitionPairs pairs;
                 for (json const& pair : list) {
                   if (!pair.is_array() || pair.size() < 2) {
                     form_error("a definition pair must be an array of two, not ", pair);
                   }
                   // One stored pair can expand into several definition pairs when its value is a
                   // target list.
                   add_attribute_object(text(pair[0]), pair[1], pairs);
                 }
                 read.emplace(concept.key(), std::move(pairs));
               }
             });
}

void istream(StreamObjectInfo<std::string>& word, std::istream& in) {
  // Cleared first, so a stream that is already at its end or failed yields an empty value;
  // otherwise >> reads one whitespace-delimited word.
  word.value.clear();
  in >> word.value;
}

}  // namespace compiler
}  // namespace qor
