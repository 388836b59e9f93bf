// A compiled domain whose stored table another tool or a broken copy has
// damaged, loaded through the C API: the load fails with the domain file's
// corruption error naming the table, where the domain once loaded and found
// nothing.

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/capi_domain_run.h"
#include "support/capi_engine.h"
#include "support/temp_dir.h"
#include "support/tiny_dapset.h"
#include "zentak/api.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Each table the load reads: concept ids, capture ids, concept definitions.
constexpr char kSource[] =
    "lexicon: { New York } = City@(kind=\"city\");\n"
    "rule: { \"John\" \"Zorvex\" } = Person;\n"
    "on City : { attributes = @(kind=\"place\") };\n";

// Sets the DATA of row `uri` of the store file at `path` to the text `data`,
// as `sqlite3 t.dom "update FILES set DATA='...' where URI='...'"` does;
// the number of rows changed.
int damage_row(std::string const& path, char const* uri, char const* data) {
  sqlite3* raw = nullptr;
  int const opened = sqlite3_open(path.c_str(), &raw);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> const db(raw, sqlite3_close);
  if (opened != SQLITE_OK) return -1;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db.get(), "UPDATE FILES SET DATA=?1 WHERE URI=?2;", -1, &statement,
                         nullptr) != SQLITE_OK) {
    return -1;
  }
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> const owned(statement, sqlite3_finalize);
  sqlite3_bind_text(statement, 1, data, -1, SQLITE_STATIC);
  sqlite3_bind_text(statement, 2, uri, -1, SQLITE_STATIC);
  if (sqlite3_step(statement) != SQLITE_DONE) return -1;
  return sqlite3_changes(db.get());
}

TEST(DamagedDomainTablesTest, EachTableIsRefusedByName) {
  zentak_test::TinyDapset const tiny;
  zentak_test::TempDir const sources;
  std::string const compiled = tiny.file("t.dom");
  std::string const options =
      nlohmann::json{{"input_files", sources.write("t.zek", kSource)}, {"output_file", compiled}}
          .dump();
  qor_exception error = zentak_test::sentinel_record();
  char const* const rendering = qor_api_compile_domain(options.data(), options.size(), &error);
  ASSERT_NE(rendering, nullptr) << error.message;
  ASSERT_EQ(nlohmann::json::parse(rendering)["return"], true) << rendering;

  std::string const engine_options =
      nlohmann::json{{"root_path", tiny.root().string()}}.dump();
  qor_object* const engine = qor_api_get_engine(engine_options.data(), 0, &error);
  ASSERT_NE(engine, nullptr) << error.message;
  {
    zentak_test::CApiDomainRun const run(engine, "t");
    ASSERT_TRUE(run.ok());
    EXPECT_THAT(run.json(), HasSubstr(R"("Person")"));
    EXPECT_THAT(run.json(), HasSubstr(R"("City")"));
  }

  struct Case {
    char const* table;
    char const* data;
    char const* fault;
  } const cases[] = {
      {"uniq_capture_map", "[[[1]]]", "type must be object, but is array"},
      {"uniq_capture_map", R"({"City":-1,"Person":2})", "number out of range: -1"},
      {"uniq_capture_map", R"({"City":)", "parse error"},
      {"uniq_concept_map", "[[[1]]]", "type must be object, but is array"},
      {"uniq_concept_map", R"({"City":1,"Person":-2.5})", "number out of range: -2.5"},
      {"uniq_concept_map", R"({"City":true})", "type must be number, but is boolean"},
      {"uniq_concept_map", R"({"City":4294967296})", "id out of range"},
      {"uniq_concept_definitions", "[[[1]]]", "type must be object, but is array"},
      {"uniq_concept_definitions", R"({"City":[["attributes",{"type":"AttributeCollection"}]]})",
       R"(missing member "array")"},
      {"uniq_concept_definitions", R"({"City":[["scope"]]})", "a definition pair must be"},
  };
  int made = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.data);
    // A name of its own, so that the engine loads each file afresh.
    std::string const name = "damaged" + std::to_string(made++);
    std::filesystem::copy_file(compiled, tiny.file(name + ".dom"));
    ASSERT_EQ(damage_row(tiny.file(name + ".dom"), c.table, c.data), 1);
    error = zentak_test::sentinel_record();
    EXPECT_EQ(qor_api_load_domain(engine, name.c_str(), "{}", 0, &error), nullptr);
    EXPECT_EQ(error.code, 1);
    EXPECT_THAT(error.message, StartsWith("Corrupt Domain file, "));
    EXPECT_THAT(error.message, HasSubstr(std::string("\"") + c.table + "\""));
    EXPECT_THAT(error.message, HasSubstr(c.fault));
  }
  qor_api_dec_ref(engine, nullptr);
}

}  // namespace
