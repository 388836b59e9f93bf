/*
 * Reads the rows of a compiled domain file through the store's strict JSON reader. load_table
 * turns JSON errors into corrupt-file exceptions, load_id_table adds a 32-bit id range check, and
 * load_ids folds a stored name table into an id-to-name map; the concept, capture and token
 * readers are built on it. Concept definitions are made by visiting each stored value with
 * AddToDefinition, which turns texts and pairs into attributes and targets into function
 * placeholders.
 */
#include "domain/domain_tables.h"

#include <limits>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "afst/store.h"
#include "domain/component_splitter.h"
#include "format/domain_file_keys.h"
#include "format/id_tables.h"
#include "format/table_rows.h"
#include "foundation/exception.h"

namespace qor {
namespace core {
namespace {

namespace store = afst::serialization;
namespace keys = compiler::domain_file;
using compiler::ast::node::AssignCaptureGroup;

// The table stored in `row`. A damaged table taken for an empty one would
// make the domain find nothing without a word.
template <class Table>
Table load_table(std::shared_ptr<sqlite3> const& db, char const* row) {
  try {
    return store::get_object_strict<Table>(db.get(), row);
  } catch (nlohmann::json::exception const& error) {
    throw Exception("Corrupt Domain file, unreadable table \"" + std::string(row) + "\": " +
                    error.what());
  }
}

IdMap load_ids(std::shared_ptr<sqlite3> const& db, char const* row, bool all) {
  IdMap ids;
  for (auto const& entry : load_id_table(db, row)) {
    // A name is skipped only when it starts with "$" and `all` is false; an empty name is always
    // kept.
    if (!all && !entry.first.empty() && entry.first[0] == '$') continue;
    // emplace keeps the first name given an id. If "a" and "b" both hold id 7, 7 maps to "a". The
    // cast is exact because load_id_table has already refused ids beyond 32 bits.
    ids.emplace(static_cast<std::uint32_t>(entry.second.id), entry.first);
  }
  return ids;
}

// Adds one stored (key, value) pair to a definition.
struct AddToDefinition {
  void operator()(std::string const& text) const { definition.attributes.add(key, text); }
  void operator()(AssignCaptureGroup const& target) const {
    // Each target becomes one function entry, carrying its uri and its attributes, in stored
    // order.
    definition.functions.emplace_back(target.uri(), target.attributes());
  }
  void operator()(std::vector<AssignCaptureGroup> const& targets) const {
    for (auto const& target : targets) (*this)(target);
  }
  void operator()(AttributeList const& pairs) const {
    // The pairs are converted first and then added one by one; the list's own key is not used.
    for (auto const& pair : convert_attributes(pairs)) definition.attributes.add(pair);
  }

  // Both members are references, so a visitor must not outlive the key and definition it fills;
  // here it lives for a single std::visit.
  std::string const& key;
  ConceptDefinition& definition;
};

}  // namespace

std::string load_sdk_version(std::shared_ptr<sqlite3> const& db) {
  // A missing row gives "" without reading anything.
  if (!store::has_binary_data(db.get(), keys::kSdkVersion)) return "";
  return store::get_object<compiler::StreamObjectInfo<std::string>>(db.get(), keys::kSdkVersion)
      .value;
}

std::string require_sdk_version(std::shared_ptr<sqlite3> const& db,
                                std::filesystem::path const& file) {
  std::string version = load_sdk_version(db);
  // An empty version counts as missing, as it would if the row were absent.
  if (version.empty()) {
    throw Exception("Corrupt Domain file, Could not find version nr. " + pipeline::quoted(file));
  }
  return version;
}

IdMap load_concept_groups_pairs(std::shared_ptr<sqlite3> const& db, bool all) {
  return load_ids(db, keys::kUniqConceptMap, all);
}

IdMap load_capture_groups_pairs(std::shared_ptr<sqlite3> const& db, bool all) {
  return load_ids(db, keys::kUniqCaptureMap, all);
}

IdMap load_token_ids(std::shared_ptr<sqlite3> const& db) {
  return load_ids(db, keys::kUniqTokenMap, true);
}

compiler::Id2Info load_id_table(std::shared_ptr<sqlite3> const& db, char const* row) {
  compiler::Id2Info table = load_table<compiler::Id2Info>(db, row);
  // Every entry is checked before the table is returned, internal names included. For example, id
  // 4294967297 would otherwise cast to 1.
  for (auto const& entry : table) {
    // Its low bits could be another name's id, which would then stand for
    // both.
    if (entry.second.id > std::numeric_limits<std::uint32_t>::max()) {
      throw Exception("Corrupt Domain file, id out of range in \"" + std::string(row) +
                      "\": " + std::to_string(entry.second.id));
    }
  }
  return table;
}

ReverseIdMap reverse_map(IdMap const& ids) {
  ReverseIdMap names;
  // Ids are visited in ascending order and emplace keeps the first one, so a name under ids 3 and
  // 9 maps to 3.
  for (auto const& entry : ids) names.emplace(entry.second, entry.first);
  return names;
}

std::vector<std::string> get_dom_db_annotations(std::shared_ptr<sqlite3> const& db) {
  std::vector<std::string> names;
  if (db == nullptr) return names;
  for (auto const& entry : load_capture_groups_pairs(db, true)) {
    // Names come out in id order. Only names starting with "$" are dropped, so an empty name
    // stays.
    if (entry.second.empty() || entry.second[0] != '$') names.push_back(entry.second);
  }
  return names;
}

std::map<std::string, ConceptDefinition> load_concept_definitions(
    std::shared_ptr<sqlite3> const& db) {
  std::map<std::string, ConceptDefinition> definitions;
  for (auto const& concept :
       load_table<compiler::AttributeCollectionMap>(db, keys::kUniqConceptDefinitions)) {
    // operator[] creates the entry, so a concept stored with no pairs still gets an empty
    // definition.
    ConceptDefinition& definition = definitions[concept.first];
    for (auto const& pair : concept.second) {
      // std::visit calls the AddToDefinition overload that matches the stored value's form.
      std::visit(AddToDefinition{pair.first, definition}, pair.second);
    }
  }
  return definitions;
}

compiler::AttributeCollectionMap load_concept_definition_table(
    std::shared_ptr<sqlite3> const& db) {
  // The extendable form is read, so each list of targets stays one value instead of being split
  // into placeholders.
  return load_table<compiler::ConceptDefinitionsToExtend>(db, keys::kUniqConceptDefinitions);
}

}  // namespace core
}  // namespace qor
