// Readers of the tables of a compiled domain file: the builder's version,
// the ids of concepts and captures, and the concept definitions. They run
// when a domain file is loaded; each reads its row afresh and keeps nothing.
//
// `db` is the open store of the domain file (afst/store.h). Missing rows
// read as empty. A table row that is no JSON, or JSON of another form or
// with a number that does not fit its field (format/id_tables.h gives the
// stored forms), makes the file corrupt: qor::Exception "Corrupt Domain
// file, unreadable table \"<row>\": " and the JSON library's message, such
// as "... \"uniq_capture_map\": [json.exception.type_error.302] type must
// be object, but is array".

#ifndef ZENTAK_DOMAIN_DOMAIN_TABLES_H_
#define ZENTAK_DOMAIN_DOMAIN_TABLES_H_

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "domain/concept_definition.h"
#include "format/id_tables.h"

struct sqlite3;

namespace qor {
namespace core {

using IdMap = std::map<std::uint32_t, std::string>;
using ReverseIdMap = std::map<std::string, std::uint32_t>;

// The first word of the row "sdk_version" (the builder's version); "" when
// the row is missing or holds no word.
std::string load_sdk_version(std::shared_ptr<sqlite3> const& db);
// The same for the domain file `file`, which every build gives a version:
// throws qor::Exception "Corrupt Domain file, Could not find version nr. "
// and the quoted file name when there is none.
std::string require_sdk_version(std::shared_ptr<sqlite3> const& db,
                                std::filesystem::path const& file);

// Id to name from "uniq_concept_map" / "uniq_capture_map". Names beginning
// with "$" (internal) are left out unless `all`. When several names share an
// id, the first in byte order keeps it. An id beyond 32 bits, internal or
// not, throws qor::Exception "Corrupt Domain file, id out of range in
// \"<row>\": <id>".
IdMap load_concept_groups_pairs(std::shared_ptr<sqlite3> const& db, bool all);
IdMap load_capture_groups_pairs(std::shared_ptr<sqlite3> const& db, bool all);
// Id to token identity text from "uniq_token_map", read and refused alike.
IdMap load_token_ids(std::shared_ptr<sqlite3> const& db);

// The table "uniq_token_map", "uniq_concept_map" or "uniq_capture_map"
// (`row`) in its stored form, read and refused as the readers above read
// and refuse it: for a reader that keeps it as stored, such as a build that
// extends it.
compiler::Id2Info load_id_table(std::shared_ptr<sqlite3> const& db, char const* row);

// Name to id; a name under several ids keeps the smallest.
ReverseIdMap reverse_map(IdMap const& ids);

// The capture names of the domain in id order, internal ones ("$...") left
// out: the concepts the domain publishes. Empty for a null handle.
std::vector<std::string> get_dom_db_annotations(std::shared_ptr<sqlite3> const& db);

// The definitions of "uniq_concept_definitions", by concept name. A text
// value becomes an attribute as it stands (quotes kept); a list of pairs
// becomes attributes whose texts lose their quotes (the list's own key is
// not kept); each function target becomes a placeholder, in stored order.
std::map<std::string, ConceptDefinition> load_concept_definitions(
    std::shared_ptr<sqlite3> const& db);
// The same table in its stored form, read and refused alike, as a build
// reads it to extend it: each list of targets stays one value
// (format/id_tables.h, ConceptDefinitionsToExtend).
compiler::AttributeCollectionMap load_concept_definition_table(std::shared_ptr<sqlite3> const& db);

}  // namespace core
}  // namespace qor

#endif  // ZENTAK_DOMAIN_DOMAIN_TABLES_H_
