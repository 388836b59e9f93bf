// Reads back every row of a network-store file (afst/store.h), such as a
// domain file or its side file, so that a test can compare a file's whole
// content with what a build should have left in it; and reads the parts of
// rule keys that differ from build to build.

#ifndef ZENTAK_TESTS_SUPPORT_STORE_ROWS_H_
#define ZENTAK_TESTS_SUPPORT_STORE_ROWS_H_

#include <sqlite3.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace zentak_test {

struct StoreRow {
  std::string key;
  std::string attributes;
  std::string data;  // the DATA bytes as they are

  bool operator==(StoreRow const& other) const {
    return std::tie(key, attributes, data) == std::tie(other.key, other.attributes, other.data);
  }
  friend std::ostream& operator<<(std::ostream& out, StoreRow const& row) {
    return out << "{\"" << row.key << "\", \"" << row.attributes << "\", \"" << row.data << "\"}";
  }
};

// The rows of the FILES table of the store file at `path`, by ascending key.
// Opens the file read-only on a connection of its own. Throws
// std::runtime_error for a missing file or one without a FILES table, so an
// empty list means an empty table.
inline std::vector<StoreRow> store_rows(std::string const& path) {
  sqlite3* raw = nullptr;
  int const opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> const db(raw, sqlite3_close);
  if (opened != SQLITE_OK) throw std::runtime_error("cannot open " + path);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db.get(), "SELECT URI,ATTRIBUTES,DATA FROM FILES ORDER BY URI;", -1,
                         &statement, nullptr) != SQLITE_OK) {
    throw std::runtime_error(path + ": " + sqlite3_errmsg(db.get()));
  }
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> const owned(statement, sqlite3_finalize);
  auto const column = [statement](int i) {
    auto const* bytes = static_cast<char const*>(sqlite3_column_blob(statement, i));
    return bytes == nullptr ? std::string()
                            : std::string(bytes, sqlite3_column_bytes(statement, i));
  };
  std::vector<StoreRow> rows;
  int status;
  while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
    rows.push_back({column(0), column(1), column(2)});
  }
  if (status != SQLITE_DONE) throw std::runtime_error(path + ": " + sqlite3_errmsg(db.get()));
  return rows;
}

// The chain part of a rule key, "$GRUUID:" + chain id + "-" + counter +
// "_": the chain id and the counter; {"", -1} for a key without one.
inline std::pair<std::string, long> rule_chain(std::string const& key) {
  std::string::size_type const at = key.find("$GRUUID:");
  if (at == std::string::npos) return {"", -1};
  std::string::size_type const id = at + 8;
  std::string::size_type const end = key.find('_', id);
  std::string::size_type const dash = key.rfind('-', end);
  if (end == std::string::npos || dash == std::string::npos || dash < id) return {"", -1};
  return {key.substr(id, dash - id), std::stol(key.substr(dash + 1, end - dash - 1))};
}

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_STORE_ROWS_H_
