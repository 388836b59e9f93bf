#include "compiler/builder/stored_tables.h"

#include <string>
#include <typeinfo>

#include "domain/domain_parts.h"
#include "domain/domain_tables.h"
#include "format/domain_file_keys.h"
#include "foundation/exception.h"

namespace qor {
namespace compiler {

StoredTables read_whole_domain_tables(std::shared_ptr<sqlite3> const& db,
                                      std::filesystem::path const& file) {
  StoredTables tables;
  try {
    tables.token_ids = core::load_id_table(db, domain_file::kUniqTokenMap);
    core::require_extendable_domain(db, file, tables.token_ids);
    tables.concept_ids = core::load_id_table(db, domain_file::kUniqConceptMap);
    tables.capture_ids = core::load_id_table(db, domain_file::kUniqCaptureMap);
    tables.concept_definitions = core::load_concept_definition_table(db);
  } catch (Exception const& error) {
    // Most of the load's texts name the row only: its caller knows the
    // file it loads, where a compile's caller may be building many.
    std::string const message = error.what();
    if (typeid(error) != typeid(Exception) || message.find(file.string()) != std::string::npos) {
      throw;
    }
    throw Exception(message + " (domain file \"" + file.string() + "\")");
  }
  return tables;
}

}  // namespace compiler
}  // namespace qor
