/*
 * Stores a table by writing it with compiler::ostream into a string and passing those bytes to
 * store_binary_data. Reads a row by handing its DATA from read_binary_data to a stream that
 * compiler::istream or compiler::istream_strict fills. Both readers go through read_row, which
 * returns the default-constructed table when there is nothing to read. The explicit instantiations
 * at the end fix the table types these templates are built for; another type has no definition to
 * link against.
 */
#include "format/table_rows.h"

#include <istream>
#include <sstream>
#include <string_view>

#include "afst/store.h"
#include "afst/view_stream_buffer.h"
#include "format/id_tables.h"

namespace qor {
namespace afst {
namespace serialization {

template <typename Table>
void store_object(sqlite3* db, std::string const& key, Table const& table,
                  std::string const& attributes) {
  std::ostringstream text;  // field width 0: the compact form
  compiler::ostream(table, text);
  // The text is held in a named string so that data() and size() describe the same buffer during
  // the store call.
  std::string const data = text.str();
  store_binary_data(db, key, attributes, data.data(), data.size());
}

namespace {

// The table that `read` fills from the DATA of row `key`; an empty table when
// there is nothing to read.
template <typename Table, typename Read>
Table read_row(sqlite3* db, std::string const& key, Read read) {
  Table table;
  read_binary_data(db, key, [&table, &read](std::string_view, std::string_view data) {
    // An empty payload returns before any stream is built, so the caller gets an empty table
    // instead of a parse error.
    if (data.empty()) return;
    ViewStreamBuffer buffer(data);
    std::istream in(&buffer);
    // The stream is used only inside this callback, the only place where `data` is passed to this
    // code.
    read(table, in);
  });
  return table;
}

}  // namespace

template <typename Table>
Table get_object(sqlite3* db, std::string const& key) {
  return read_row<Table>(db, key,
                         [](Table& table, std::istream& in) { compiler::istream(table, in); });
}

template <typename Table>
Table get_object_strict(sqlite3* db, std::string const& key) {
  return read_row<Table>(
      db, key, [](Table& table, std::istream& in) { compiler::istream_strict(table, in); });
}

// Emits all three templates for one table type. It is undefined after the list below, so the name
// stays inside this file.
#define ZENTAK_TABLE_ROWS(Table)                                                \
  template void store_object<Table>(sqlite3*, std::string const&, Table const&, \
                                    std::string const&);                        \
  template Table get_object<Table>(sqlite3*, std::string const&);               \
  template Table get_object_strict<Table>(sqlite3*, std::string const&);

ZENTAK_TABLE_ROWS(compiler::StringStringMap)
ZENTAK_TABLE_ROWS(compiler::Id2Info)
ZENTAK_TABLE_ROWS(compiler::AttributeCollectionMap)
ZENTAK_TABLE_ROWS(compiler::IDCollection)
ZENTAK_TABLE_ROWS(compiler::HashInfoType)
#undef ZENTAK_TABLE_ROWS

template compiler::ConceptDefinitionsToExtend
get_object_strict<compiler::ConceptDefinitionsToExtend>(sqlite3*, std::string const&);

// Only get_object is instantiated for StreamObjectInfo<std::string>; store_object and
// get_object_strict do not exist for it.
template compiler::StreamObjectInfo<std::string>
get_object<compiler::StreamObjectInfo<std::string>>(sqlite3*, std::string const&);

}  // namespace serialization
}  // namespace afst
}  // namespace qor
