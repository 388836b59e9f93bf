// The two store files (afst/store.h) that one build pass writes: the domain
// file, here the main database, and its side file (the main database's path
// followed by "_inc"), open for the whole pass.
//
// The build pass makes one DomainDatabase on the work file its file guard
// chose (file_guard.h) and shares it with every step that writes rows:
//
//   auto database = std::make_shared<DomainDatabase>(&blackboard, work_file, timestamp, full);
//   store_binary_data(database->db.get(), key, "", data, size);
//
// While the object lives the main database carries the row "_BUSY_"; it
// goes when the last holder lets go, and stays behind a build that died.
// Both connections are opened with SQLITE_OPEN_FULLMUTEX, so threads may
// write through one of them at once.

#ifndef ZENTAK_COMPILER_BUILDER_DOMAIN_DATABASE_H_
#define ZENTAK_COMPILER_BUILDER_DOMAIN_DATABASE_H_

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;

namespace qor {
namespace compiler {

// The compiler context of one compilation (compiler/frontend).
class Blackboard;

class DomainDatabase {
 public:
  // Opens the main database at `file_name` and its side file, creating them
  // and their FILES table when missing, and stamps the main database with
  // the row "sdk_version" ("3.1.2") and then "_BUSY_" ("{}").
  //
  // With `full` set, the main database is emptied and the side file removed
  // first, so nothing of an earlier build survives. Without it they are
  // kept, except a side file whose main database is missing or empty, which
  // belongs to no domain and is removed. Only regular files are emptied or
  // removed, never through a link: anything else at their names is a
  // std::filesystem::filesystem_error and stays.
  //
  // `blackboard` may be null; it has no effect. `domain_timestamp` is only
  // kept and traced. Throws qor::FatalException "Can not create database:
  // <path>" for a file that cannot be opened, std::filesystem::filesystem_error
  // for a failing file-system query or removal, and the store's runtime
  // errors for failing writes.
  DomainDatabase(Blackboard* blackboard, std::string const& file_name,
                 std::int64_t domain_timestamp, bool full);
  // Deletes "_BUSY_", then closes the side file and the main database.
  // Never throws.
  ~DomainDatabase();

  DomainDatabase(DomainDatabase const&) = delete;
  DomainDatabase& operator=(DomainDatabase const&) = delete;

  // Creates the FILES table in `handle` when it lacks it, then writes
  // "sdk_version" into this object's main database, whatever `handle` is.
  void create_lexicon_tables(std::shared_ptr<sqlite3> const& handle);

  // The path of the main database, as given.
  std::string const file_name;
  std::int64_t const domain_timestamp;
  std::shared_ptr<sqlite3> db;
  std::shared_ptr<sqlite3> db_inc;
};

// Opens (creating when missing) the store file at `path` for use from
// several threads and gives it the FILES table. Throws qor::FatalException
// "Can not create database: <path>" when the file cannot be opened, a
// symbolic link at `path` included, which is not followed; the
// store's own message is dropped. A failing table creation is not reported:
// the first write reports it.
std::shared_ptr<sqlite3> open_result_db(std::string const& path);

// Creates the FILES table and its index when missing; whether that worked.
bool create_cbf_tables(std::shared_ptr<sqlite3> const& handle);

// The name of the lexicon of an input stream type as written in a lexicon's
// "input" attribute: "entities_" + `type` ("entities_normalized_stem"). The
// key under which the lexicon's transducer is stored.
std::string make_lexicon_table_name(std::string const& type);

// Creates, when missing, an SQL table of lexicon entries for `type` with the
// text columns Literal, Uri and Canonical and a unique index over (Literal,
// Uri). Nothing is reported; no build step stores entries this way.
void create_lexicon_table(sqlite3* db, std::string const& type);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_DOMAIN_DATABASE_H_
