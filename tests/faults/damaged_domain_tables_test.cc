// A compiled domain whose stored table another tool or a broken copy has
// damaged or taken out, loaded through the C API: the load fails with the
// domain file's corruption error naming the row, where the domain once
// loaded and found less; and an incremental compile over the damaged file
// never reports success with the loss kept.

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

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

// Every part a build writes: the id tables, the concept definitions, the
// token encoder (the rule's tokens), a lexicon and a rule.
constexpr char kSource[] =
    "lexicon: { New York } = City@(kind=\"city\");\n"
    "rule: { \"John\" \"Zorvex\" } = Person;\n"
    "on City : { attributes = @(kind=\"place\") };\n";

// Runs `sql` (with ?1 the row's URI and ?2 the text `data`) on the store
// file at `path`, as the sqlite3 shell does; the number of rows changed.
int damage_row(std::string const& path, char const* sql, std::string const& uri,
               char const* data) {
  sqlite3* raw = nullptr;
  int const opened = sqlite3_open(path.c_str(), &raw);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> const db(raw, sqlite3_close);
  if (opened != SQLITE_OK) return -1;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db.get(), sql, -1, &statement, nullptr) != SQLITE_OK) return -1;
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> const owned(statement, sqlite3_finalize);
  sqlite3_bind_text(statement, 1, uri.c_str(), -1, SQLITE_TRANSIENT);
  if (data != nullptr) sqlite3_bind_text(statement, 2, data, -1, SQLITE_STATIC);
  if (sqlite3_step(statement) != SQLITE_DONE) return -1;
  return sqlite3_changes(db.get());
}

// The URI of the first rule row of the store file at `path`.
std::string first_rule_row(std::string const& path) {
  sqlite3* raw = nullptr;
  sqlite3_open(path.c_str(), &raw);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> const db(raw, sqlite3_close);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db.get(), "SELECT URI FROM FILES WHERE URI LIKE 'rule\\_%' ESCAPE '\\';", -1,
                     &statement, nullptr);
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> const owned(statement, sqlite3_finalize);
  if (sqlite3_step(statement) != SQLITE_ROW) return "";
  return reinterpret_cast<char const*>(sqlite3_column_text(statement, 0));
}

std::string file_bytes(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr char kInvalidLexiconInfo[] = "Invalid json lexicon info recorded";
constexpr char kUnfinished[] = "Unfinished domain file, its build did not complete: ";

constexpr char kSetData[] = "UPDATE FILES SET DATA=?2 WHERE URI=?1;";
constexpr char kEmptyData[] = "UPDATE FILES SET DATA=x'' WHERE URI=?1;";
constexpr char kDelete[] = "DELETE FROM FILES WHERE URI=?1;";
constexpr char kInsert[] = "INSERT INTO FILES (URI, ATTRIBUTES, DATA) VALUES (?1, '', ?2);";

// The JSON of the tiny sentence run through domain `name` by a fresh engine
// over `root`; empty when the run fails (which the test is told).
std::string fresh_run(std::filesystem::path const& root, char const* name) {
  std::string const options = nlohmann::json{{"root_path", root.string()}}.dump();
  qor_exception error = zentak_test::sentinel_record();
  qor_object* const engine = qor_api_get_engine(options.data(), 0, &error);
  if (engine == nullptr) {
    ADD_FAILURE() << error.message;
    return "";
  }
  std::string json;
  {
    zentak_test::CApiDomainRun const run(engine, name);
    if (run.ok()) json = run.json();
  }
  qor_api_dec_ref(engine, nullptr);
  return json;
}

TEST(DamagedDomainTablesTest, EachDamagedRowIsRefusedByName) {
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
  std::string sound;
  {
    zentak_test::CApiDomainRun const run(engine, "t");
    ASSERT_TRUE(run.ok());
    sound = run.json();
  }
  EXPECT_THAT(sound, HasSubstr(R"("Person")"));
  EXPECT_THAT(sound, HasSubstr(R"("City")"));
  std::string const rule_row = first_rule_row(compiled);
  ASSERT_FALSE(rule_row.empty());
  std::string const rule_prefilter = "bitset_" + rule_row.substr(5);

  // `fault` empty: no run needs the row, and the domain runs as before.
  struct Case {
    std::string row;
    char const* sql;
    char const* data;
    char const* fault;
  } const cases[] = {
      {"uniq_capture_map", kSetData, "[[[1]]]", "type must be object, but is array"},
      {"uniq_capture_map", kSetData, R"({"City":-1,"Person":2})", "number out of range: -1"},
      {"uniq_capture_map", kSetData, R"({"City":)", "parse error"},
      {"uniq_capture_map", kDelete, nullptr, "missing table"},
      {"uniq_capture_map", kEmptyData, nullptr, "missing table"},
      {"uniq_concept_map", kSetData, "[[[1]]]", "type must be object, but is array"},
      {"uniq_concept_map", kSetData, R"({"City":1,"Person":-2.5})", "number out of range: -2.5"},
      {"uniq_concept_map", kSetData, R"({"City":true})", "type must be number, but is boolean"},
      {"uniq_concept_map", kSetData, R"({"City":4294967296})", "id out of range"},
      {"uniq_concept_map", kSetData, R"({"City":1,"Person":1.5})",
       "number must be whole, but is 1.5"},
      {"uniq_concept_map", kDelete, nullptr, "missing table"},
      {"uniq_concept_map", kEmptyData, nullptr, "missing table"},
      {"uniq_concept_definitions", kSetData, "[[[1]]]", "type must be object, but is array"},
      {"uniq_concept_definitions", kSetData,
       R"({"City":[["attributes",{"type":"AttributeCollection"}]]})", R"(missing member "array")"},
      {"uniq_concept_definitions", kSetData, R"({"City":[["scope"]]})", "a definition pair must be"},
      {"uniq_concept_definitions", kDelete, nullptr, "missing table"},
      {"uniq_token_map", kSetData, "[[[1]]]", "type must be object, but is array"},
      {"uniq_token_map", kSetData, "[500000000030237699,96729e67297]", "number overflow"},
      {"uniq_token_map", kDelete, nullptr, "missing table"},
      {"token_encoder", kDelete, nullptr, "missing network"},
      {"token_encoder", kEmptyData, nullptr, "missing network"},
      {"entities_literal", kDelete, nullptr, "missing network"},
      {"entities_literal", kEmptyData, nullptr, "missing network"},
      {rule_row, kDelete, nullptr, "missing network"},
      {rule_prefilter, kDelete, nullptr, "missing network"},
      {"lexicon_info", kEmptyData, nullptr, "missing table"},
      // The lexicon's network without the description of the lexicons.
      {"lexicon_info", kDelete, nullptr, "missing table"},
      {"lexicon_info", kSetData, "{", kInvalidLexiconInfo},
      // The mark of a build that died while it wrote the file in place.
      {"_BUSY_", kInsert, "{}", kUnfinished},
  };
  int made = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.row + " " + c.sql + " " + (c.data != nullptr ? c.data : ""));
    // A name of its own, so that the engine loads each file afresh.
    std::string const name = "damaged" + std::to_string(made++);
    std::string const damaged = tiny.file(name + ".dom");
    std::filesystem::copy_file(compiled, damaged);
    std::filesystem::copy_file(compiled + "_inc", damaged + "_inc");
    ASSERT_EQ(damage_row(damaged, c.sql, c.row, c.data), 1);
    error = zentak_test::sentinel_record();
    qor_object* const loaded = qor_api_load_domain(engine, name.c_str(), "{}", 0, &error);
    // The same sources over the damaged file, whose sources are all older.
    nlohmann::json request{{"input_files", sources.path() / "t.zek"}, {"output_file", damaged}};
    auto const compile = [&request] {
      std::string const text = request.dump();
      qor_exception failure = zentak_test::sentinel_record();
      char const* const result = qor_api_compile_domain(text.data(), text.size(), &failure);
      return std::make_pair(result == nullptr ? std::string() : std::string(result), failure);
    };
    if (*c.fault == '\0') {
      ASSERT_NE(loaded, nullptr) << error.message;
      qor_api_dec_ref(loaded, nullptr);
      EXPECT_EQ(fresh_run(tiny.root(), name.c_str()), sound);
      auto const [result, failure] = compile();
      ASSERT_FALSE(result.empty()) << failure.message;
      EXPECT_EQ(nlohmann::json::parse(result)["return"], true) << result;
      EXPECT_EQ(fresh_run(tiny.root(), name.c_str()), sound);
      continue;
    }
    EXPECT_EQ(loaded, nullptr);
    EXPECT_EQ(error.code, 1);
    if (c.fault == kInvalidLexiconInfo) {
      EXPECT_STREQ(error.message, kInvalidLexiconInfo);
    } else if (c.fault == kUnfinished) {
      EXPECT_EQ(std::string(error.message), kUnfinished + ("\"" + damaged + "\""));
    } else {
      EXPECT_THAT(error.message, StartsWith("Corrupt Domain file, "));
      EXPECT_THAT(error.message, HasSubstr("\"" + c.row + "\""));
      EXPECT_THAT(error.message, HasSubstr(c.fault));
    }

    // An incremental compile would keep the loss: it fails with the load's
    // error, which names the domain file where the load's text does not,
    // and leaves the file; asked to retry, it builds the file anew.
    std::string const loaded_text = error.message;
    std::string const named =
        loaded_text.find(damaged) != std::string::npos
            ? loaded_text
            : loaded_text + " (domain file \"" + damaged + "\")";
    std::string const before = file_bytes(damaged);
    auto const [refused, failure] = compile();
    EXPECT_EQ(refused, "");
    EXPECT_EQ(failure.code, 1);
    EXPECT_EQ(std::string(failure.message), named);
    EXPECT_EQ(file_bytes(damaged), before);
    request["retry"] = "true";
    auto const [rebuilt, retry_failure] = compile();
    ASSERT_FALSE(rebuilt.empty()) << retry_failure.message;
    EXPECT_EQ(nlohmann::json::parse(rebuilt)["return"], true) << rebuilt;
    EXPECT_THAT(nlohmann::json::parse(rebuilt)["sink"]["app"].dump(),
                HasSubstr(nlohmann::json("Switching off incremental build :" + named).dump()));
    EXPECT_EQ(fresh_run(tiny.root(), name.c_str()), sound);
  }
  qor_api_dec_ref(engine, nullptr);
}

}  // namespace
