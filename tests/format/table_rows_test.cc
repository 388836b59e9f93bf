/*
 * Tests storing tables as rows in a SQLite store through the `qor::afst::serialization` helpers.
 * `store_object` writes a table's JSON text as a row's data with the given attribute string.
 * `get_object` reads a row back through the non-strict reader, and `get_object_strict` reads it
 * through the strict one. The fixture opens a database file in a temporary directory and creates
 * its table before each test. `put` writes raw bytes so tests can plant damaged, empty or
 * non-table rows.
 */
#include "format/table_rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "afst/store.h"
#include "format/id_tables.h"
#include "foundation/logging.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

namespace store = qor::afst::serialization;
using qor::compiler::StringStringMap;

std::pair<std::string, std::vector<char>> row(std::string const& attributes,
                                              std::string const& data) {
  // Builds the (attributes, data bytes) pair that `get_binary_data` returns, for direct
  // comparison.
  return {attributes, std::vector<char>(data.begin(), data.end())};
}

class TableRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = store::open_file(dir_.file("domain.dom_inc"));
    // Asserting here stops the test before any row is written to a store without its table.
    ASSERT_TRUE(store::create_cbf_table(db_.get()));
  }

  void put(std::string const& key, std::string const& data) {
    // The size is passed explicitly, so `put(key, "")` stores a zero-length payload rather than no
    // row.
    store::store_binary_data(db_.get(), key, "", data.data(), data.size());
  }

  zentak_test::TempDir dir_;
  // Declared after dir_, so it is destroyed first, since members are destroyed in reverse order.
  std::shared_ptr<sqlite3> db_;
};

TEST_F(TableRowsTest, StoredAsItsTextFormAndReadBack) {
  StringStringMap const files{{"12", "rules/person.txt"}, {"3", "r\xC3\xA9gles/place.zek"}};
  store::store_object(db_.get(), "uniq_id_2_filename_map", files, "");
  // The row holds the table's compact JSON text with an empty attribute string.
  EXPECT_EQ(store::get_binary_data(db_.get(), "uniq_id_2_filename_map"),
            row("", "{\"12\":\"rules/person.txt\",\"3\":\"r\xC3\xA9gles/place.zek\"}"));
  EXPECT_EQ(store::get_object<StringStringMap>(db_.get(), "uniq_id_2_filename_map"), files);

  // Storing again replaces the row; an empty table is stored as null.
  store::store_object(db_.get(), "uniq_id_2_filename_map", StringStringMap{}, "");
  // Storing under the same key replaces the row; the empty table's text is null.
  EXPECT_EQ(store::get_binary_data(db_.get(), "uniq_id_2_filename_map"), row("", "null"));
  EXPECT_THAT(store::get_object<StringStringMap>(db_.get(), "uniq_id_2_filename_map"),
              ::testing::IsEmpty());
}

TEST_F(TableRowsTest, NothingStoredReadsAsAnEmptyTable) {
  put("empty", "");
  // A missing row and a zero-length payload both read as an empty table.
  for (char const* key : {"missing", "empty"}) {
    EXPECT_THAT(store::get_object<StringStringMap>(db_.get(), key), ::testing::IsEmpty()) << key;
  }
  // A null database handle also reads as empty rather than throwing.
  EXPECT_THAT(store::get_object<StringStringMap>(nullptr, "missing"), ::testing::IsEmpty());
  // A store that has no FILES table yet.
  auto const fresh = store::open_file(dir_.file("fresh.dom_inc"));
  EXPECT_THAT(store::get_object<StringStringMap>(fresh.get(), "missing"), ::testing::IsEmpty());
}

TEST_F(TableRowsTest, PayloadsThatAreNoTable) {
  // Truncated JSON in a row propagates the parse_error out of get_object.
  put("broken", R"({"12":)");
  EXPECT_THROW(store::get_object<StringStringMap>(db_.get(), "broken"),
               nlohmann::json::parse_error);

  put("array", "[1,2]");
  zentak_test::LogCapture const log(qor::wlog::kCompiler);
  // A row of the wrong shape reads as empty and logs exactly one warning naming the table type.
  EXPECT_THAT(store::get_object<StringStringMap>(db_.get(), "array"), ::testing::IsEmpty());
  ASSERT_EQ(log.texts(qor::wlog::kWarning).size(), 1u);
  EXPECT_THAT(log.texts(qor::wlog::kWarning).front(),
              ::testing::StartsWith("Invalid json stream StringStringMap"));
}

TEST_F(TableRowsTest, EveryTableTypeGoesThroughARow) {
  qor::compiler::Id2Info const ids{{"Person", {3}}, {"City", {4}}};
  store::store_object(db_.get(), "uniq_concept_map", ids, "");
  // Id2Info rows hold bare ids under keys in sorted order.
  EXPECT_EQ(store::get_binary_data(db_.get(), "uniq_concept_map"),
            row("", R"({"City":4,"Person":3})"));
  EXPECT_EQ(store::get_object<qor::compiler::Id2Info>(db_.get(), "uniq_concept_map"), ids);

  qor::compiler::AttributeCollectionMap const definitions{
      {"City", {{"scope", std::string("entities")}}}};
  store::store_object(db_.get(), "uniq_concept_definitions", definitions, "");
  EXPECT_EQ(store::get_object<qor::compiler::AttributeCollectionMap>(db_.get(),
                                                                     "uniq_concept_definitions"),
            definitions);

  using Word = qor::compiler::StreamObjectInfo<std::string>;
  put("sdk_version", "\t3.1.2 beta\n");
  // Only the first whitespace-separated word of the row is kept; a missing row gives "".
  EXPECT_EQ(store::get_object<Word>(db_.get(), "sdk_version").value, "3.1.2");
  EXPECT_EQ(store::get_object<Word>(db_.get(), "missing").value, "");
}

TEST_F(TableRowsTest, IdCollectionsGoThroughARow) {
  qor::compiler::IDCollection const ids{{3, 1}, "not stored"};
  store::store_object(db_.get(), "ids", ids, "");
  // Only the ids reach the row; the text member is not stored.
  EXPECT_EQ(store::get_binary_data(db_.get(), "ids"), row("", "[3,1]"));
  EXPECT_THAT(store::get_object<qor::compiler::IDCollection>(db_.get(), "ids").ids,
              ::testing::ElementsAre(3u, 1u));
}

// The strict reader tells a damaged row from a missing one; the other
// reader gives an empty table for both.
TEST_F(TableRowsTest, StrictReaderRefusesDamagedRows) {
  using qor::compiler::AttributeCollectionMap;
  using qor::compiler::Id2Info;
  put("ids", "[1,2]");
  // A target object without a function, which the strict reader refuses.
  put("definitions", R"({"A":[["k",{"type":"AssignCaptureGroup"}]]})");
  put("broken", R"({"a":)");
  put("empty", "");

  // The non-strict reader gives an empty table for a row of the wrong shape, where the strict one
  // throws type_error.
  EXPECT_THAT(store::get_object<Id2Info>(db_.get(), "ids"), ::testing::IsEmpty());
  EXPECT_THROW(store::get_object_strict<Id2Info>(db_.get(), "ids"), nlohmann::json::type_error);
  {
    zentak_test::LogCapture const log(qor::wlog::kCompiler);
    EXPECT_THROW(store::get_object_strict<AttributeCollectionMap>(db_.get(), "definitions"),
                 nlohmann::json::type_error);
    // Refusing the damaged definitions logs nothing.
    EXPECT_TRUE(log.lines().empty());
  }
  EXPECT_THROW(store::get_object_strict<StringStringMap>(db_.get(), "broken"),
               nlohmann::json::parse_error);
  // Missing and zero-length rows are not damage, so even the strict reader returns an empty table.
  for (char const* key : {"missing", "empty"}) {
    EXPECT_THAT(store::get_object_strict<Id2Info>(db_.get(), key), ::testing::IsEmpty()) << key;
  }
  store::store_object(db_.get(), "good", Id2Info{{"City", {4}}}, "");
  EXPECT_EQ(store::get_object_strict<Id2Info>(db_.get(), "good"), (Id2Info{{"City", {4}}}));
}

TEST_F(TableRowsTest, WriteFailures) {
  // Conversion throws before anything is written, so no row exists afterwards.
  EXPECT_THROW(store::store_object(db_.get(), "bad", StringStringMap{{"1", "\xFF"}}, ""),
               nlohmann::json::type_error);
  EXPECT_FALSE(store::has_binary_data(db_.get(), "bad"));
  EXPECT_THROW(store::store_object(db_.get(), "bad", qor::compiler::Id2Info{{"\xE9", {1}}}, ""),
               nlohmann::json::type_error);
  EXPECT_FALSE(store::has_binary_data(db_.get(), "bad"));
  // Storing with a null handle fails with this runtime_error, unlike reading with one.
  EXPECT_THAT([] { store::store_object(nullptr, "key", StringStringMap{}, ""); },
              ::testing::ThrowsMessage<std::runtime_error>("database not loaded"));
}

}  // namespace
