#include "compiler/builder/domain_database.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "afst/store.h"
#include "format/domain_file_keys.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "foundation/regular_file.h"

namespace qor {
namespace compiler {

namespace store = qor::afst::serialization;
namespace fs = std::filesystem;

namespace {

// The builder's version, stamped into every domain file it writes.
constexpr char kBuilderVersion[] = "3.1.2";
// The stored form of an empty id table.
constexpr char kBusyMark[] = "{}";

constexpr char kLexiconLiteral[] = "Literal";
constexpr char kLexiconUri[] = "Uri";
constexpr char kLexiconCanonical[] = "Canonical";

void store_text(sqlite3* db, char const* key, std::string const& text) {
  store::store_binary_data(db, key, "", text.data(), text.size());
}

// Whether the build starts from an empty domain file at `path`: none there,
// or an empty one. With `full` the file there is emptied first. Only a
// regular file is opened, never through a link.
bool empty_main_file(fs::path const& path, bool full) {
  std::error_code error;
  file::RegularFile const main =
      file::RegularFile::open(path.c_str(), file::RegularFile::kWrite, error);
  if (error == std::errc::no_such_file_or_directory) return true;
  if (!main.is_open()) throw fs::filesystem_error("cannot open the domain file", path, error);
  if (full && ::ftruncate(main.descriptor(), 0) != 0) {
    throw fs::filesystem_error("cannot empty the domain file", path,
                               std::error_code(errno, std::generic_category()));
  }
  return full || main.status().st_size == 0;
}

void remove_side_file(fs::path const& path) {
  std::error_code const error = file::remove_regular_file(path.c_str());
  if (error && error != std::errc::no_such_file_or_directory) {
    throw fs::filesystem_error("cannot remove the side file", path, error);
  }
}

}  // namespace

DomainDatabase::DomainDatabase(Blackboard* /*blackboard*/, std::string const& file_name,
                               std::int64_t domain_timestamp, bool full)
    : file_name(file_name), domain_timestamp(domain_timestamp) {
  wlog::log(wlog::kCompiler, wlog::kTrace,
            [&](std::ostream& out) { out << "domain_timestamp :" << domain_timestamp; });
  if (!store::qor_sqlite3_initialize()) {
    // Opening the files below reports the failure to the caller.
    wlog::log(wlog::kCompiler, wlog::kError,
              [](std::ostream& out) { out << "Failed to initialize library"; });
  }
  fs::path const main_path(file_name);
  wlog::log(wlog::kCompiler, wlog::kTrace, [&](std::ostream& out) { out << "DB :" << main_path; });
  fs::path side_path(main_path);
  side_path += domain_file::kSideFileSuffix;
  wlog::log(wlog::kCompiler, wlog::kTrace,
            [&](std::ostream& out) { out << "DBINC :" << side_path; });

  // Emptied rather than removed: a work file keeps the lock that shows its
  // guard alive (file_guard.h). An empty database file holds no domain.
  if (empty_main_file(main_path, full)) remove_side_file(side_path);

  db = open_result_db(main_path.string());
  store::WriteBatch batch(db.get());
  create_lexicon_tables(db);
  db_inc = open_result_db(side_path.string());
  create_lexicon_tables(db_inc);
  store_text(db.get(), domain_file::kBusy, kBusyMark);
  batch.commit();
}

DomainDatabase::~DomainDatabase() {
  // A failing delete leaves the mark, as a build that died would.
  if (db) store::delete_binary_data(db.get(), domain_file::kBusy);
  db_inc.reset();
  db.reset();
}

void DomainDatabase::create_lexicon_tables(std::shared_ptr<sqlite3> const& handle) {
  create_cbf_tables(handle);
  store_text(db.get(), domain_file::kSdkVersion, kBuilderVersion);
}

std::shared_ptr<sqlite3> open_result_db(std::string const& path) {
  std::shared_ptr<sqlite3> handle;
  try {
    // Full mutex: the lexicon build's tasks write through one connection.
    // The file a build writes is never reached through a link.
    handle = store::open_shared_db(path.c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                                     SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW);
  } catch (store::FileFormatException const&) {
    throw FatalException("Can not create database: " + path);
  }
  create_cbf_tables(handle);
  return handle;
}

bool create_cbf_tables(std::shared_ptr<sqlite3> const& handle) {
  return store::create_cbf_table(handle.get());
}

std::string make_lexicon_table_name(std::string const& type) {
  return domain_file::kEntitiesPrefix + type;
}

void create_lexicon_table(sqlite3* db, std::string const& type) {
  std::string const table = make_lexicon_table_name(type);
  std::string const create = "CREATE TABLE IF NOT EXISTS " + table + "(" + kLexiconLiteral +
                             " VARCHAR(255)," + kLexiconUri + " VARCHAR(255)," +
                             kLexiconCanonical + " TEXT" + ");";
  std::string const index = "CREATE UNIQUE INDEX IF NOT EXISTS " + table + "_idx ON " + table +
                            "(" + kLexiconLiteral + "," + kLexiconUri + ");";
  store::create_table(db, "Lexicon", create, index);
}

}  // namespace compiler
}  // namespace qor
