#include "compiler/builder/id_tables.h"

#include <iostream>
#include <set>

#include <nlohmann/json.hpp>

namespace qor {
namespace compiler {
namespace {

using nlohmann::json;

// Parses all of `in`, keeping the first of several members with one name in
// the top-level object.
json parse_first_members(std::istream& in) {
  std::set<std::string> names;
  return json::parse(in, [&names](int depth, json::parse_event_t event, json& parsed) {
    return event != json::parse_event_t::key || depth != 1 ||
           names.insert(parsed.get<std::string>()).second;
  });
}

}  // namespace

void ostream(StringStringMap const& table, std::ostream& out) {
  json stored;  // null for an empty table
  for (auto const& entry : table) stored[entry.first] = entry.second;
  out << stored;
}

void istream(StringStringMap& table, std::istream& in) {
  json const stored = parse_first_members(in);
  try {
    if (stored.is_null()) {
      table.clear();
      return;
    }
    if (!stored.is_object()) {
      throw json::type_error::create(
          302, std::string("type must be object, but is ") + stored.type_name(), &stored);
    }
    table = stored.get<StringStringMap>();
  } catch (json::exception const& error) {
    std::cout << "Invalid json stream StringStringMap" << error.what() << std::endl;
  }
}

}  // namespace compiler
}  // namespace qor
