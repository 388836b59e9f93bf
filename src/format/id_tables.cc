#include "format/id_tables.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <set>

#include "format/table_json.h"
#include "foundation/logging.h"

namespace qor {
namespace compiler {
namespace {

using nlohmann::json;

// The id the JSON library gives its own syntax errors.
constexpr int kParseErrorId = 101;

// Parses all of `in`, keeping the first of several members with one name in
// the top-level object. A number too large for a double ("1e400") is the
// JSON library's out_of_range error, which its callers would take for a
// conversion error or not catch at all: it is text that is no table.
json parse_first_members(std::istream& in) {
  std::set<std::string> names;
  try {
    return json::parse(in, [&names](int depth, json::parse_event_t event, json& parsed) {
      return event != json::parse_event_t::key || depth != 1 ||
             names.insert(parsed.get<std::string>()).second;
    });
  } catch (json::out_of_range const& error) {
    throw json::parse_error::create(kParseErrorId, 0, error.what(), nullptr);
  }
}

template <typename Table>
void write_table(Table const& table, std::ostream& out) {
  json stored;
  to_json(stored, table);
  out << stored;
}

template <typename Table>
void read_strict(Table& table, std::istream& in) {
  json const stored = parse_first_members(in);
  from_json(stored, table);
}

// Reads like read_strict, but reports a conversion error under `name` (or
// not at all, for a null name) and keeps the table.
template <typename Table>
void read_reporting(Table& table, std::istream& in, char const* name) {
  json const stored = parse_first_members(in);
  try {
    from_json(stored, table);
  } catch (json::exception const& error) {
    if (name == nullptr) return;
    wlog::log(wlog::kCompiler, wlog::kWarning,
              [&](std::ostream& out) { out << "Invalid json stream " << name << error.what(); });
  }
}

}  // namespace

void ostream(StringStringMap const& table, std::ostream& out) { write_table(table, out); }
void ostream(Id2Info const& table, std::ostream& out) { write_table(table, out); }
void ostream(AttributeCollectionMap const& table, std::ostream& out) { write_table(table, out); }
void ostream(IDCollection const& table, std::ostream& out) { write_table(table, out); }
void ostream(HashInfoType const& table, std::ostream& out) { write_table(table, out); }

std::ostream& operator<<(std::ostream& out, HashInfoType const& table) {
  for (auto const& [type, hash] : table) out << type << ':' << hash << ';';
  return out;
}

void istream(StringStringMap& table, std::istream& in) {
  read_reporting(table, in, "StringStringMap");
}

void istream(Id2Info& table, std::istream& in) { read_reporting(table, in, nullptr); }

void istream(AttributeCollectionMap& table, std::istream& in) {
  read_reporting(table, in, "AttributeCollectionMap");
}

void istream(IDCollection& table, std::istream& in) { read_reporting(table, in, "IDCollection"); }
void istream(HashInfoType& table, std::istream& in) { read_reporting(table, in, nullptr); }

void istream_strict(StringStringMap& table, std::istream& in) { read_strict(table, in); }
void istream_strict(Id2Info& table, std::istream& in) { read_strict(table, in); }
void istream_strict(AttributeCollectionMap& table, std::istream& in) { read_strict(table, in); }
void istream_strict(ConceptDefinitionsToExtend& table, std::istream& in) {
  read_strict(table, in);
}
void istream_strict(IDCollection& table, std::istream& in) { read_strict(table, in); }
void istream_strict(HashInfoType& table, std::istream& in) { read_strict(table, in); }

void istream(StreamObjectInfo<std::string>& word, std::istream& in) {
  word.value.clear();
  in >> word.value;
}

}  // namespace compiler
}  // namespace qor
