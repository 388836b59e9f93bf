// Rows of the network store (afst/store.h) that hold one of the builder's
// tables (compiler/builder/id_tables.h) in its stored text form. The builder
// writes them into a domain file and its side file; the runtime reads them
// back when it loads a domain or names the source files of its rules.
//
// Defined for qor::compiler::StringStringMap, Id2Info,
// AttributeCollectionMap, IDCollection and HashInfoType; get_object_strict
// also for ConceptDefinitionsToExtend; get_object also for
// StreamObjectInfo<std::string>, the first word of a row (a domain file's
// "sdk_version").

#ifndef ZENTAK_FORMAT_TABLE_ROWS_H_
#define ZENTAK_FORMAT_TABLE_ROWS_H_

#include <string>

struct sqlite3;

namespace qor {
namespace afst {
namespace serialization {

// Stores `table` in its stored text form as the DATA of row `key`, with
// `attributes` as its ATTRIBUTES (the builder passes an empty text),
// replacing the row when it exists. Throws the JSON library's error for a
// table holding text that is not UTF-8, and the store's errors
// (std::runtime_error, "database not loaded" for a null connection).
template <typename Table>
void store_object(sqlite3* db, std::string const& key, Table const& table,
                  std::string const& attributes);

// The table stored in row `key`: an empty table for a null connection, a
// missing row, an empty payload or a store without rows yet. A payload that
// is not JSON throws the JSON library's parse error; JSON of another form
// gives an empty table (and the table's own report, id_tables.h). A
// damaged store file throws FileFormatException.
template <typename Table>
Table get_object(sqlite3* db, std::string const& key);

// Like get_object, but JSON of another form throws the conversion error
// (compiler::istream_strict) instead of giving an empty table: for readers
// that must not take a damaged table for an empty one.
template <typename Table>
Table get_object_strict(sqlite3* db, std::string const& key);

}  // namespace serialization
}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_FORMAT_TABLE_ROWS_H_
