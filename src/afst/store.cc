/*
 * Keeps named binary payloads, each with a text of attributes, in one SQLite table, FILES, keyed
 * by URI. Every open first checks the companion journal, WAL and shared-memory names, then goes
 * through the regular-files VFS; the returned handle closes itself through close_file. Reads
 * prepare into a self-finalising Statement and bind keys without copying. A store with no FILES
 * table reads as empty. Damaged files raise FileFormatException, and other failures raise runtime
 * errors. Writes throw on failure, and WriteBatch groups several writes in one transaction that
 * commits when the batch ends.
 */
#include "afst/store.h"

#include <sqlite3.h>

#include <cstdio>

#include "afst/regular_files_vfs.h"

namespace qor {
namespace afst {
namespace serialization {

namespace {

// The statement texts are part of the file format: SQLite keeps the CREATE
// statements in the schema of every store.
constexpr char kCreateFilesTable[] =
    "CREATE TABLE IF NOT EXISTS FILES(URI            TEXT PRIMARY KEY,ATTRIBUTES     TEXT,"
    "DATA           BLOB);";
// Both statements use IF NOT EXISTS, so create_cbf_table can run again on a store that already has
// them.
constexpr char kCreateFilesIndex[] = "CREATE UNIQUE INDEX IF NOT EXISTS files_idx ON FILES(URI);";
// OR REPLACE makes a store to an existing URI overwrite its row instead of failing on the primary
// key.
constexpr char kInsertRow[] =
    "INSERT OR REPLACE INTO FILES ( URI,ATTRIBUTES,DATA) VALUES( ?1, ?2 , ?3 )";
// Any schema entry of that name counts, whether it is a table or an index.
constexpr char kFindTable[] = "SELECT name from sqlite_master WHERE name = ?1;";
// count() always yields exactly one row, holding 0 or 1 because URI is the primary key, so callers
// test the value rather than whether a row came back.
constexpr char kCountRow[] = "SELECT count() from FILES WHERE FILES.URI = ?1;";
// length() of a blob is read from the record header: the payload itself
// is not loaded.
constexpr char kRowDataLength[] = "SELECT length(DATA) from FILES WHERE FILES.URI = ?1;";
// ?1 is a LIKE pattern, so % and _ in it act as wildcards; rows come sorted by URI.
constexpr char kListDataLengths[] =
    "SELECT uri,length(DATA) from FILES WHERE FILES.URI LIKE ?1 ORDER BY uri;";
constexpr char kSelectRow[] = "SELECT ATTRIBUTES,DATA from FILES WHERE FILES.URI = ?1;";
constexpr char kDeleteRow[] = "DELETE FROM FILES WHERE FILES.URI = ?1;";
constexpr char kListRows[] =
    "SELECT uri,attributes from FILES WHERE FILES.URI LIKE ?1 ORDER BY uri; ";

// SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX |
// SQLITE_OPEN_SHAREDCACHE | SQLITE_OPEN_WAL, and the same without CREATE.
constexpr int kSharedOpenFlags = 688134;
constexpr int kSharedReadFlags = 688130;
static_assert(kSharedOpenFlags == (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                   SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_SHAREDCACHE |
                                   SQLITE_OPEN_WAL));
// A shared read therefore opens read-write but never creates a missing file.
static_assert(kSharedReadFlags == (kSharedOpenFlags & ~SQLITE_OPEN_CREATE));

// Lets unique_ptr finalise a prepared statement on every exit path, including throws from
// next_row.
struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Prepares `sql` into `statement`; returns SQLite's status.
int prepare(sqlite3* db, const char* sql, Statement& statement) {
  sqlite3_stmt* raw = nullptr;
  int const status = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  // On failure SQLite sets the handle to null, so the caller is left with an empty Statement and
  // nothing leaks.
  statement.reset(raw);
  return status;
}

// Binds `text` to parameter `index` without copying; the text must outlive
// the statement's execution.
int bind_text(sqlite3_stmt* statement, int index, const std::string& text) {
  // The explicit byte count keeps any embedded zero bytes of the text.
  return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC,
                             SQLITE_UTF8);
}

std::string database_name(sqlite3* db) {
  const char* name = sqlite3_db_filename(db, "main");
  return name != nullptr ? name : "";
}

// Reports a statement that failed on a read. A file that is not a database
// or whose pages are damaged is a FileFormatException; anything else (a
// locked database, an I/O error) a plain runtime error.
[[noreturn]] void throw_read_failure(sqlite3* db, int status) {
  std::string const message = database_name(db) + ":" + sqlite3_errmsg(db);
  // Extended result codes keep the primary code in their low byte; for example,
  // SQLITE_CORRUPT_INDEX masks down to SQLITE_CORRUPT.
  int const primary = status & 0xff;
  if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
    throw FileFormatException("Damaged database " + message);
  }
  throw std::runtime_error("Can't read database " + message);
}

// Prepares a read of the FILES table. Returns false when the store has no
// FILES table yet (a new, empty store), which reads as an empty store; throws
// for every other failure.
bool prepare_files_read(sqlite3* db, const char* sql, Statement& statement) {
  int const status = prepare(db, sql, statement);
  if (status == SQLITE_OK) return true;
  // The has_table check separates the missing-table case from other SQL errors on a store that has
  // the table.
  if (status == SQLITE_ERROR && !has_table(db, "FILES")) return false;
  throw_read_failure(db, status);
}

// Steps a read statement; true for a row, false when done, throws otherwise.
bool next_row(sqlite3* db, sqlite3_stmt* statement) {
  int const status = sqlite3_step(statement);
  if (status == SQLITE_ROW) return true;
  if (status == SQLITE_DONE) return false;
  throw_read_failure(db, status);
}

// The views point into SQLite's row buffer and stay valid only until the statement is stepped
// again or finalised; callers copy what they keep.
std::string_view column_text(sqlite3_stmt* statement, int column) {
  auto const* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  // The byte count is read after the text, so it matches the text that SQLite produced.
  return {text, static_cast<size_t>(sqlite3_column_bytes(statement, column))};
}

// SQLite returns null for a zero-length blob, which gives an empty view.
std::string_view column_blob(sqlite3_stmt* statement, int column) {
  auto const* blob = static_cast<const char*>(sqlite3_column_blob(statement, column));
  return {blob, static_cast<size_t>(sqlite3_column_bytes(statement, column))};
}

[[noreturn]] void throw_write_failure(sqlite3* db, const char* stage) {
  throw std::runtime_error(std::string(stage) + sqlite3_errmsg(db));
}

}  // namespace

// ---- Opening and closing --------------------------------------------------

bool qor_sqlite3_initialize() { return sqlite3_initialize() == SQLITE_OK; }

std::shared_ptr<sqlite3> open_shared_db(const char* path, int flags) {
  // After the first success sqlite3_initialize does nothing, so calling it on every open is cheap.
  if (!qor_sqlite3_initialize()) throw FileFormatException("Cannot initialize fileformat engine.");
  // SQLite opens a journal it finds beside the database to see whether it
  // is hot, waiting on a FIFO for good; that is refused at every open by the
  // file layer, and here first with a message that names the file.
  std::string const special = special_companion_file(path);
  if (!special.empty()) {
    throw FileFormatException(std::string("Can't open database ") + path + ":" + special +
                              " is not a regular file\n");
  }
  sqlite3* db = nullptr;
  int const status = sqlite3_open_v2(path, &db, flags, regular_files_vfs());
  if (status != SQLITE_OK) {
    // When SQLite allocated a handle, its message is more specific; without a handle only the
    // status can be described.
    std::string const message = std::string("Can't open database ") + path + ":" +
                                (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(status)) +
                                "\n";
    sqlite3_close(db);  // SQLite hands out a handle even when opening fails
    throw FileFormatException(message);
  }
  // The deleter runs close_file when the last owner lets go, so all copies of the pointer share
  // one connection.
  return std::shared_ptr<sqlite3>(db, close_file);
}

std::shared_ptr<sqlite3> open_file(const char* path) {
  // Uses SQLite's default threading and cache modes, unlike open_shared_db(path), which adds
  // shared cache, NOMUTEX and WAL.
  return open_shared_db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

std::shared_ptr<sqlite3> open_file(const std::string& path) { return open_file(path.c_str()); }

std::shared_ptr<sqlite3> open_file(const std::filesystem::path& path) {
  return open_file(path.string());
}

std::shared_ptr<sqlite3> open_existing_file(const std::filesystem::path& path) {
  // Without CREATE, a missing file makes sqlite3_open_v2 fail, and the open throws
  // FileFormatException.
  return open_shared_db(path.c_str(), SQLITE_OPEN_READWRITE);
}

std::shared_ptr<sqlite3> open_shared_db(const char* path) {
  // With shared cache, connections in one process share a page cache; with NOMUTEX, each handle
  // must be used by one thread at a time.
  return open_shared_db(path, kSharedOpenFlags);
}

std::shared_ptr<sqlite3> open_shared_db(const std::string& path) {
  return open_shared_db(path.c_str());
}

std::shared_ptr<sqlite3> open_shared_db_read(const char* path) {
  return open_shared_db(path, kSharedReadFlags);
}

std::shared_ptr<sqlite3> open_shared_db_read(const std::string& path) {
  return open_shared_db_read(path.c_str());
}

void close_file(sqlite3* db) {
  if (db != nullptr) sqlite3_close(db);
}

// ---- Schema ------------------------------------------------------------------

bool create_table(sqlite3* db, std::string /*name*/, std::string create, std::string index) {
  bool const created = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  if (index.empty()) return created;
  return sqlite3_exec(db, index.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool create_cbf_table(sqlite3* db) {
  return create_table(db, "FILES", kCreateFilesTable, kCreateFilesIndex);
}

bool has_table(sqlite3* db, const std::string& name) {
  if (db == nullptr) return false;
  Statement statement;
  int const status = prepare(db, kFindTable, statement);
  // sqlite_master always exists, so a prepare failure here is never the missing-table case, and
  // every such failure is reported.
  if (status != SQLITE_OK) throw_read_failure(db, status);
  bind_text(statement.get(), 1, name);
  return next_row(db, statement.get());
}

// Prints each column of a result row as name = value, with NULL for SQL NULL, then a blank line.
// Returning 0 lets sqlite3_exec go on to the next row.
int callback(void* /*unused*/, int columns, char** values, char** names) {
  for (int i = 0; i < columns; ++i) {
    std::printf("%s = %s\n", names[i], values[i] != nullptr ? values[i] : "NULL");
  }
  std::printf("\n");
  return 0;
}

bool sql_exec(sqlite3* db, const std::string& sql) {
  // Can run several statements separated by semicolons. Their rows are printed by callback, and
  // only success or failure comes back.
  return sqlite3_exec(db, sql.c_str(), callback, nullptr, nullptr) == SQLITE_OK;
}

// ---- Rows ----------------------------------------------------------------------

bool has_binary_data(sqlite3* db, const std::string& key) {
  if (db == nullptr) return false;
  Statement statement;
  if (!prepare_files_read(db, kCountRow, statement)) return false;
  bind_text(statement.get(), 1, key);
  // A nonzero count means the key exists, even when its payload is NULL or empty.
  return next_row(db, statement.get()) && sqlite3_column_int64(statement.get(), 0) != 0;
}

bool has_nonempty_data(sqlite3* db, const std::string& key) {
  if (db == nullptr) return false;
  Statement statement;
  if (!prepare_files_read(db, kRowDataLength, statement)) return false;
  bind_text(statement.get(), 1, key);
  // A missing key, a NULL DATA (whose length() reads as 0) and an empty blob all give false.
  return next_row(db, statement.get()) && sqlite3_column_int64(statement.get(), 0) > 0;
}

bool read_binary_data(sqlite3* db, const std::string& key,
                      const std::function<void(std::string_view, std::string_view)>& reader) {
  if (db == nullptr) return false;
  Statement statement;
  if (!prepare_files_read(db, kSelectRow, statement)) return false;
  bind_text(statement.get(), 1, key);
  if (!next_row(db, statement.get())) return false;
  // The views last only for this call, because the Statement is finalised on return.
  reader(column_text(statement.get(), 0), column_blob(statement.get(), 1));
  return true;
}

std::pair<std::string, std::vector<char>> get_binary_data(sqlite3* db, const std::string& key) {
  std::pair<std::string, std::vector<char>> row;
  // A missing key or store yields an empty pair, which looks the same as a stored row whose
  // attributes and data are empty.
  read_binary_data(db, key, [&row](std::string_view attributes, std::string_view data) {
    row.first.assign(attributes);
    row.second.assign(data.begin(), data.end());
  });
  return row;
}

void store_binary_data(sqlite3* db, const std::string& uri, const std::string& attributes,
                       const char* data, size_t size) {
  if (db == nullptr) throw std::runtime_error("database not loaded");
  Statement statement;
  if (prepare(db, kInsertRow, statement) != SQLITE_OK) throw_write_failure(db, "prepare failed: ");
  // A null pointer would bind SQL NULL rather than an empty payload.
  static constexpr char kEmpty[] = "";
  // All three bindings are static, so uri, attributes and data must stay alive until the step
  // below, which runs within this call.
  if (bind_text(statement.get(), 1, uri) != SQLITE_OK ||
      bind_text(statement.get(), 2, attributes) != SQLITE_OK ||
      sqlite3_bind_blob64(statement.get(), 3, data != nullptr ? data : kEmpty, size,
                          SQLITE_STATIC) != SQLITE_OK) {
    throw_write_failure(db, "bind failed: ");
  }
  // Outside a WriteBatch, SQLite commits this single insert at once in its own transaction.
  if (sqlite3_step(statement.get()) != SQLITE_DONE) throw_write_failure(db, "execution failed: ");
}

std::pair<std::string, std::vector<char>> get_binary_test(const std::string& /*key*/) {
  return {};
}

bool delete_binary_data(sqlite3* db, const std::string& key) {
  if (db == nullptr) return false;
  Statement statement;
  if (prepare(db, kDeleteRow, statement) != SQLITE_OK) return false;
  bind_text(statement.get(), 1, key);
  // Deleting an absent key still reaches SQLITE_DONE, so true means the statement ran, not that a
  // row was removed.
  return sqlite3_step(statement.get()) == SQLITE_DONE;
}

void foreach_rule(std::shared_ptr<sqlite3> db,
                  boost::function<bool(const std::tuple<std::string, std::string>&)> callback,
                  const std::string& pattern) {
  sqlite3* const handle = db.get();
  // Calling an empty boost::function would throw bad_function_call, so an empty callback ends the
  // walk before any query.
  if (handle == nullptr || !callback) return;
  Statement statement;
  if (!prepare_files_read(handle, kListRows, statement)) return;
  bind_text(statement.get(), 1, pattern);
  while (next_row(handle, statement.get())) {
    // SQLite lets a TEXT PRIMARY KEY hold NULL; such rows are skipped.
    if (sqlite3_column_type(statement.get(), 0) == SQLITE_NULL) continue;
    // Both columns are copied into strings before the call, and a NULL attributes value becomes an
    // empty string. The callback's bool result is not read.
    callback(std::tuple<std::string, std::string>(column_text(statement.get(), 0),
                                                  column_text(statement.get(), 1)));
  }
}

void foreach_data_length(sqlite3* db, const std::string& pattern,
                         const std::function<void(std::string_view uri, std::int64_t length)>& visit) {
  if (db == nullptr) return;
  Statement statement;
  // Works like foreach_rule but reads only lengths, so no payload is loaded; a NULL DATA reports
  // length 0.
  if (!prepare_files_read(db, kListDataLengths, statement)) return;
  bind_text(statement.get(), 1, pattern);
  while (next_row(db, statement.get())) {
    if (sqlite3_column_type(statement.get(), 0) == SQLITE_NULL) continue;
    visit(column_text(statement.get(), 0), sqlite3_column_int64(statement.get(), 1));
  }
}

// ---- Batches -------------------------------------------------------------------

WriteBatch::WriteBatch(sqlite3* db) : db_(nullptr) {
  // Inside a transaction that is already open (autocommit off), the batch leaves db_ null and does
  // nothing, so only the outermost batch commits.
  if (db == nullptr || sqlite3_get_autocommit(db) == 0) return;
  if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw_write_failure(db, "begin failed: ");
  }
  db_ = db;
}

WriteBatch::~WriteBatch() {
  // A destructor cannot report a failed COMMIT, so it rolls back silently; call commit() to learn
  // of the failure.
  if (db_ != nullptr && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

void WriteBatch::commit() {
  sqlite3* const db = db_;
  // Clearing db_ first keeps the destructor from committing or rolling back again, even when this
  // call throws.
  db_ = nullptr;
  if (db == nullptr || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return;
  std::string const message = std::string("commit failed: ") + sqlite3_errmsg(db);
  // The message is taken before ROLLBACK, which would replace SQLite's error text.
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  throw std::runtime_error(message);
}

}  // namespace serialization
}  // namespace afst
}  // namespace qor
