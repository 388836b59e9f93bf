#include "compiler/builder/stored_tables.h"

#include "domain/domain_parts.h"
#include "domain/domain_tables.h"
#include "format/domain_file_keys.h"

namespace qor {
namespace compiler {

StoredTables read_whole_domain_tables(std::shared_ptr<sqlite3> const& db,
                                      std::filesystem::path const& file) {
  StoredTables tables;
  tables.token_ids = core::load_id_table(db, domain_file::kUniqTokenMap);
  core::require_extendable_domain(db, file, tables.token_ids);
  tables.concept_ids = core::load_id_table(db, domain_file::kUniqConceptMap);
  tables.capture_ids = core::load_id_table(db, domain_file::kUniqCaptureMap);
  tables.concept_definitions = core::load_concept_definition_table(db);
  return tables;
}

}  // namespace compiler
}  // namespace qor
