// The document's current domain, and the source files of its rules that
// the domain's side file names (for rule names with their file).

#include "document/blackboard.h"

#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "afst/store.h"
#include "domain/domain_facade.h"
#include "format/domain_file_keys.h"
#include "format/id_tables.h"
#include "format/table_rows.h"

namespace qor {

void Blackboard::set_current_domain(std::shared_ptr<DomainFacade> const& domain) {
  current_domain = domain;
  // A facade that names no file yet has no side file; without this check
  // ".dom_inc" in the working folder would be read.
  if (!blackboard_options.rule_info || domain == nullptr || domain->get_sqlite_filename().empty()) {
    return;
  }
  std::filesystem::path side_file(domain->get_sqlite_filename());
  side_file.replace_extension(".dom_inc");
  // Without a side file the rules simply keep their short names.
  if (!std::filesystem::exists(side_file)) return;
  auto const db = afst::serialization::open_file(side_file);
  compiler::StringStringMap files;
  try {
    files = afst::serialization::get_object<compiler::StringStringMap>(
        db.get(), compiler::domain_file::kUniqId2FilenameMap);
  } catch (nlohmann::json::parse_error const& error) {
    throw afst::serialization::FileFormatException(
        "Damaged database " + side_file.string() + ": " +
        compiler::domain_file::kUniqId2FilenameMap + ": " + error.what());
  }
  rule_files.merge(files);  // ids known from an earlier domain keep their files
}

}  // namespace qor
