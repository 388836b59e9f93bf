// The tables of a domain file that an incremental build extends: the ids
// of tokens, concepts and captures and the concept definitions, as stored
// (format/id_tables.h). An incremental build adds what changed to the
// domain and keeps the rest, so over a domain file that lost a part or
// holds a table that does not read it would keep the loss and report
// success: it reads them once, checks the file with the load's own checks,
// and hands them to its result store (result_store.h).
//
//   StoredTables tables = read_whole_domain_tables(work_db, target);
//   auto store = std::make_shared<ResultStore>(blackboard, std::move(tables));

#ifndef ZENTAK_COMPILER_BUILDER_STORED_TABLES_H_
#define ZENTAK_COMPILER_BUILDER_STORED_TABLES_H_

#include <filesystem>
#include <memory>

#include "format/id_tables.h"

struct sqlite3;

namespace qor {
namespace compiler {

struct StoredTables {
  Id2Info token_ids;
  Id2Info concept_ids;
  Id2Info capture_ids;
  AttributeCollectionMap concept_definitions;
};

// The tables of the open domain file `db`, the domain `file`, which the
// errors name. Throws the errors with which a load refuses the file
// (qor::Exception: domain/domain_parts.h require_extendable_domain for the
// file, domain/domain_tables.h for the tables), their text followed by
// ' (domain file "<file>")' where it does not name the file already, and
// the store's errors for a file that is no store.
StoredTables read_whole_domain_tables(std::shared_ptr<sqlite3> const& db,
                                      std::filesystem::path const& file);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_STORED_TABLES_H_
