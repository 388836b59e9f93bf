#include "domain/rule_source_files.h"

#include <sqlite3.h>

#include <exception>
#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "afst/store.h"
#include "format/domain_file_keys.h"
#include "format/id_tables.h"
#include "format/table_rows.h"
#include "foundation/logging.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
namespace keys = compiler::domain_file;
namespace store = afst::serialization;

}  // namespace

RuleSourceFiles read_rule_source_files(std::string const& domain_file, FileVersion const& build) {
  RuleSourceFiles sources;
  // A facade that names no file yet has no side file: ".dom_inc" in the
  // working folder is not its.
  if (domain_file.empty()) return sources;
  fs::path side_file(domain_file);
  side_file.replace_extension(".dom_inc");
  // Without a side file the rules simply keep their short names.
  if (!file_version(side_file.string()).exists()) return sources;
  // A compile renames the domain file into place first and its side file
  // second, under this mark: a side file read while the mark is there, or
  // a domain file replaced since it was opened, may pair two builds.
  if (file_version(side_file.string() + keys::kSideFileMarkSuffix).exists()) return sources;
  // Names are a debugging aid: a side file that cannot be read costs them,
  // not the run.
  std::string unreadable;
  try {
    // Never created: installed domains may sit in folders that are not
    // ours to write.
    std::shared_ptr<sqlite3> const db =
        store::open_shared_db(side_file.c_str(), SQLITE_OPEN_READONLY);
    sources.files =
        store::get_object<compiler::StringStringMap>(db.get(), keys::kUniqId2FilenameMap);
  } catch (nlohmann::json::parse_error const& error) {
    unreadable = "Damaged database " + side_file.string() + ": " + keys::kUniqId2FilenameMap +
                 ": " + error.what();
  } catch (std::exception const& error) {
    unreadable = error.what();
  }
  if (file_version(domain_file) != build) return RuleSourceFiles();
  if (!unreadable.empty()) {
    // The store's open errors end in a line feed.
    if (unreadable.back() == '\n') unreadable.pop_back();
    wlog::log_runtime(wlog::kWarning, [&](std::ostream& out) {
      out << "Rules keep their short names: " << unreadable;
    });
  }
  return sources;
}

}  // namespace qor
