// The network store: the SQLite container of domain files (".dom"), their
// ".dom_inc" side files, ".hmm" resources and every other file in which the
// system keeps transducers and serialised tables.
//
// A store is one table, FILES, whose rows are addressed by a text key (URI)
// and carry a free attribute text and a byte payload:
//
//   CREATE TABLE IF NOT EXISTS FILES(URI TEXT PRIMARY KEY,ATTRIBUTES TEXT,DATA BLOB);
//   CREATE UNIQUE INDEX IF NOT EXISTS files_idx ON FILES(URI);
//
// (The exact statement texts are part of the file format; see store.cc.)
// Which keys a file holds and what their payloads mean belongs to the writers
// and readers; this interface fixes how a row is stored and found.
//
// Keys are bound as SQL parameters and matched exactly, byte for byte: a key
// may hold any character, "'", "_" and "%" included, and reads, writes and
// deletes only its own row. Only foreach_rule takes a LIKE pattern.
//
// Reads tell a missing row from a damaged file: a missing key (or a database
// that has no FILES table yet) reads as absent, while a file that is not an
// SQLite database, or whose pages are damaged, throws FileFormatException.
//
// Connections from open_shared_db and open_shared_db_read carry
// SQLITE_OPEN_NOMUTEX: one thread at a time per connection. No busy handler
// is set, so a locked database fails at once.

#ifndef ZENTAK_AFST_STORE_H_
#define ZENTAK_AFST_STORE_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/function.hpp>

struct sqlite3;

namespace qor {
namespace afst {
namespace serialization {

// A store that cannot be opened or initialised, or whose file is damaged.
class FileFormatException : public std::runtime_error {
 public:
  explicit FileFormatException(const std::string& message) : std::runtime_error(message) {}
};

// ---- Opening and closing --------------------------------------------------

// Initialises the SQLite library; true on success.
bool qor_sqlite3_initialize();

// Opens (creating when missing) with SQLite's default read-write open. Throws
// FileFormatException "Cannot initialize fileformat engine." or "Can't open
// database <path>:<SQLite's message>\n", and "Can't open database
// <path>:<name> is not a regular file\n" when the database's journal, WAL or
// shared-memory name is taken by a FIFO, socket, device, folder or link. No
// statement runs on opening, so a file that is no database is only noticed by
// the first statement. Every store is opened under regular_files_vfs()
// (regular_files_vfs.h): a name that turns special later fails the statement
// that would open it instead of blocking it.
std::shared_ptr<sqlite3> open_file(const char* path);
std::shared_ptr<sqlite3> open_file(const std::string& path);
std::shared_ptr<sqlite3> open_file(const std::filesystem::path& path);

// open_file() of a file that must exist: a name where nothing is, a link to
// nothing included, throws the open error, and nothing is made there. For
// readers, whose name may go between looking and opening.
std::shared_ptr<sqlite3> open_existing_file(const std::filesystem::path& path);

// The same with the given SQLite open flags.
std::shared_ptr<sqlite3> open_shared_db(const char* path, int flags);
// Read-write, created when missing, no mutex, shared cache, WAL (688134).
std::shared_ptr<sqlite3> open_shared_db(const char* path);
std::shared_ptr<sqlite3> open_shared_db(const std::string& path);
// The same without creating: the file must exist (688130). The connection is
// not read-only.
std::shared_ptr<sqlite3> open_shared_db_read(const char* path);
std::shared_ptr<sqlite3> open_shared_db_read(const std::string& path);

// Closes a connection; null is ignored. The deleter of the shared forms.
void close_file(sqlite3* db);

// ---- Schema ----------------------------------------------------------------

// Runs `create`, then `index` unless it is empty; the result is the success
// of the last statement run. `name` is not used.
bool create_table(sqlite3* db, std::string name, std::string create, std::string index);
// create_table with the FILES table and its index; running it on a store
// that has them changes nothing.
bool create_cbf_table(sqlite3* db);
// Whether a table called `name` exists; false for a null connection.
bool has_table(sqlite3* db, const std::string& name);
// Runs the statements of `sql`, printing every result row with callback();
// true when all of them succeeded.
bool sql_exec(sqlite3* db, const std::string& sql);
// Prints one "<column> = <value>" line per column of a row (NULL as "NULL"),
// then an empty line; always asks SQLite to continue.
int callback(void* unused, int columns, char** values, char** names);

// ---- Rows --------------------------------------------------------------------

// Whether the row `key` exists; false for a null connection.
bool has_binary_data(sqlite3* db, const std::string& key);
// Whether the row `key` exists and its DATA holds at least one byte, without
// reading the DATA; false for a null connection.
bool has_nonempty_data(sqlite3* db, const std::string& key);
// The (attributes, data) of row `key`; an empty pair for a null connection or
// a missing row.
std::pair<std::string, std::vector<char>> get_binary_data(sqlite3* db, const std::string& key);
// Calls `reader` with views of row `key`'s attributes and data, valid during
// the call only, and returns true; returns false without calling it when the
// row or the connection is missing. Lets readers parse a payload without
// copying it.
bool read_binary_data(sqlite3* db, const std::string& key,
                      const std::function<void(std::string_view attributes,
                                               std::string_view data)>& reader);
// Inserts or replaces row `uri` as a whole, in a transaction of its own
// unless a WriteBatch is open on the connection.
// Throws std::runtime_error "database not loaded" for a null connection, or
// "prepare failed: ", "bind failed: " or "execution failed: " followed by
// SQLite's message. A payload larger than SQLite's length limit (at most
// 2^31 - 1 bytes) is refused with "bind failed: ...".
void store_binary_data(sqlite3* db, const std::string& uri, const std::string& attributes,
                       const char* data, size_t size);
// A source of rows that holds none: the empty pair for every key, touching
// no database. Stands in for a store where a reader of rows needs one.
std::pair<std::string, std::vector<char>> get_binary_test(const std::string& key);
// Deletes row `key`; true when the statement succeeded, also when there was
// no such row. False for a null connection.
bool delete_binary_data(sqlite3* db, const std::string& key);
// Calls `callback` with (URI, ATTRIBUTES) for every row whose URI matches the
// LIKE `pattern` ("%" and "_" are wildcards, ASCII letters match either
// case), in ascending byte order of the URI. Rows with a NULL URI are
// skipped and a NULL ATTRIBUTES reads as an empty text. The callback's result
// is not consulted: every matching row is visited. An empty callback or a
// null connection visits nothing.
void foreach_rule(std::shared_ptr<sqlite3> db,
                  boost::function<bool(const std::tuple<std::string, std::string>&)> callback,
                  const std::string& pattern);

// Calls `visit` with the URI and the DATA length in bytes (0 for a NULL
// DATA) of every row whose URI matches the LIKE `pattern`, in ascending byte
// order of the URI, without reading the DATA. Rows with a NULL URI are
// skipped; a null connection visits nothing.
void foreach_data_length(sqlite3* db, const std::string& pattern,
                         const std::function<void(std::string_view uri, std::int64_t length)>& visit);

// ---- Batches -------------------------------------------------------------------

// Gathers the writes made through one connection while it lives into one
// transaction. SQLite syncs the file at every commit, so a writer of
// thousands of rows that leaves each in a transaction of its own spends its
// time waiting for the disk.
//
//   WriteBatch batch(db);
//   for (...) store_binary_data(db, key, attributes, data, size);
//   batch.commit();
//
// A batch made while the connection is already in a transaction joins that
// one: it neither commits nor ends it. A batch left without commit(), as by
// an exception, still commits what was written, so that the rows stay as
// they would have stayed one by one; a failing commit there is rolled back
// and not reported. A null connection makes a batch that does nothing.
class WriteBatch {
 public:
  // Begins a transaction unless `db` is in one. Throws std::runtime_error
  // "begin failed: " followed by SQLite's message.
  explicit WriteBatch(sqlite3* db);
  ~WriteBatch();

  WriteBatch(const WriteBatch&) = delete;
  WriteBatch& operator=(const WriteBatch&) = delete;

  // Commits the transaction this batch began, once. Throws std::runtime_error
  // "commit failed: " followed by SQLite's message; the transaction is then
  // rolled back.
  void commit();

 private:
  sqlite3* db_;
};

}  // namespace serialization
}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_STORE_H_
