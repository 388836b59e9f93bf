/*
 * Stores and loads the id tables as binary rows of the store. A table is written in its text
 * stream form and read back through an input stream over the row's bytes. The macro instantiates
 * both templates for each table type listed after it, and get_object alone is instantiated for
 * StreamObjectInfo<std::string>, so only these types link.
 */
#include "compiler/builder/table_rows.h"

#include <istream>
#include <sstream>
#include <string_view>

#include "afst/store.h"
#include "afst/view_stream_buffer.h"
#include "compiler/builder/id_tables.h"

namespace qor {
namespace afst {
namespace serialization {

template <typename Table>
void store_object(sqlite3* db, std::string const& key, Table const& table,
                  std::string const& attributes) {
  std::ostringstream text;  // field width 0: the compact form
  compiler::ostream(table, text);
  std::string const data = text.str();
  store_binary_data(db, key, attributes, data.data(), data.size());
}

template <typename Table>
Table get_object(sqlite3* db, std::string const& key) {
  Table table;
  read_binary_data(db, key, [&table](std::string_view, std::string_view data) {
    // An empty row leaves the default-constructed table as the result.
    if (data.empty()) return;
    ViewStreamBuffer buffer(data);
    std::istream in(&buffer);
    compiler::istream(table, in);
  });
  return table;
}

#define ZENTAK_TABLE_ROWS(Table)                                                \
  template void store_object<Table>(sqlite3*, std::string const&, Table const&, \
                                    std::string const&);                        \
  template Table get_object<Table>(sqlite3*, std::string const&);

ZENTAK_TABLE_ROWS(compiler::StringStringMap)
ZENTAK_TABLE_ROWS(compiler::Id2Info)
ZENTAK_TABLE_ROWS(compiler::AttributeCollectionMap)
#undef ZENTAK_TABLE_ROWS

template compiler::StreamObjectInfo<std::string>
get_object<compiler::StreamObjectInfo<std::string>>(sqlite3*, std::string const&);

}  // namespace serialization
}  // namespace afst
}  // namespace qor
