// The result store's concept definitions: how "on" statements merge, their
// checks and messages, the stored row the runtime reads back, and the ids
// registered for the uris they name.

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "compiler/builder/domain_database.h"
#include "compiler/builder/result_store.h"
#include "format/table_json.h"
#include "foundation/exception.h"
#include "support/compiler_blackboard.h"
#include "support/diagnostic_lines.h"
#include "support/log_capture.h"
#include "support/parsed_source.h"
#include "support/store_build.h"
#include "support/store_rows.h"
#include "support/temp_dir.h"

namespace {

using namespace zentak_test;  // NOLINT: the test fixtures
namespace ast = qor::compiler::ast::node;
using qor::compiler::AttributeCollectionMap;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A parsed source that must parse without errors.
struct Source : KeptSource {
  explicit Source(std::string source) : KeptSource(std::move(source)) {
    EXPECT_THAT(parsed.errors(), IsEmpty()) << text;
  }
};

// The definitions in their stored JSON form.
std::string stored_form(AttributeCollectionMap const& definitions) {
  nlohmann::json stored;
  qor::compiler::to_json(stored, definitions);
  return stored.dump();
}

std::string row_data(std::string const& path, std::string const& key) {
  for (StoreRow const& row : store_rows(path)) {
    if (row.key == key) return row.data;
  }
  return "<none>";
}

TEST(ConceptDefinitionsTest, NamesOfAStatement) {
  Source const source(
      "on Aa, Bb : { scope = \"s\" };\n"
      "on Aa Bb : { scope = \"s\" };\n"
      "on X : { scope = \"s\" };\n"
      "on Cc,, Dd , : { scope = \"s\" };\n");
  TempDir const dir;
  StoreBuild build(dir.file("d.dom"));
  build.source("a.zek", source.root());

  std::vector<std::string> names;
  for (auto const& [name, pairs] : build.store().concept_definitions()) {
    names.push_back("[" + name + "]");
    EXPECT_EQ(stored_form({{name, pairs}}), R"({")" + name + R"(":[["scope","s"]]})") << name;
  }
  // A trailing comma with a space leaves a blank piece: trimmed to the empty
  // name and defined as such.
  EXPECT_THAT(names, ElementsAre("[]", "[Aa]", "[Aa Bb]", "[Bb]", "[Cc]", "[Dd]", "[X]"));
  std::string const invalid =
      "Invalid annotation name, spaces are not allowed in the uri name or should be bigger then 1 "
      "in the on statement. Did you forgot a ',' ? ";
  std::vector<std::string> errors;
  for (auto const& record : qor::compiler::results::sink("a.zek")) {
    errors.push_back(std::to_string(record.type) + " " + std::to_string(record.line) + "," +
                     std::to_string(record.column) + " " + record.message);
  }
  EXPECT_THAT(errors, ElementsAre("0 2,1 " + invalid, "0 3,1 " + invalid));
}

TEST(ConceptDefinitionsTest, MergingStatementsOfOneName) {
  Source const source(
      "on City : { scope = \"entities\", triggers = [ ::p::m::f ] };\n"
      "on City : { scope = \"entities\", triggers = [ ::p::m::f ] };\n"
      "on City : { triggers = [ ::p::m::g ] };\n");
  TempDir const dir;
  StoreBuild build(dir.file("d.dom"));
  LogCapture const log(qor::wlog::kCompiler);
  build.source("a.zek", source.root());
  EXPECT_EQ(stored_form(build.store().concept_definitions()),
            R"({"City":[["scope","entities"],)"
            R"(["trigger",{"array":[{"function":"::p::m::f","type":"AssignCaptureGroup"}],)"
            R"("type":"vector<AssignCaptureGroup>"}],)"
            R"(["trigger",{"array":[{"function":"::p::m::g","type":"AssignCaptureGroup"}],)"
            R"("type":"vector<AssignCaptureGroup>"}]]})");
  // With the side database open a redefinition is only a debug line.
  EXPECT_EQ(log.count(qor::wlog::kDebug, "Redefinition off on statement, Merging 'on City { ... }"),
            2);
  EXPECT_THAT(qor::compiler::results::sink("a.zek"), IsEmpty());
}

TEST(ConceptDefinitionsTest, DifferentScopesThrow) {
  Source const source(
      "on City : { scope = \"entities\" };\n"
      "on City : { scope = \"sentence\" };\n");
  TempDir const dir;
  StoreBuild build(dir.file("d.dom"));
  EXPECT_THROW(
      {
        try {
          build.source("a.zek", source.root());
        } catch (qor::Exception const& error) {
          EXPECT_STREQ(error.what(),
                       "The  'on City {scope= ...} statement has multiple different scope "
                       "definitions.");
          throw;
        }
      },
      qor::Exception);
}

// Without the side database a redefinition is also a warning with code 0.
TEST(ConceptDefinitionsTest, RedefinitionWithoutTheSideDatabase) {
  Source const source(
      "on City : { scope = \"entities\" };\n"
      "\n"
      "on City : { scope = \"entities\" };\n");
  TempDir const dir;
  BoundBlackboard const bound("{}");
  bound->domain_database =
      std::make_shared<qor::compiler::DomainDatabase>(bound.blackboard.get(), dir.file("d.dom"),
                                                      -1, true);
  bound->domain_database->db_inc.reset();
  qor::compiler::ResultStore store(*bound.blackboard);
  LogCapture const log(qor::wlog::kCompiler);
  store.collect(source.root());
  std::string const message = "Redefinition off on statement, Merging 'on City { ... }";
  EXPECT_THAT(diagnostic_lines(bound), ElementsAre("1 3,1 0 " + message));
  EXPECT_EQ(log.count(qor::wlog::kWarning, message), 1);
  EXPECT_EQ(stored_form(store.concept_definitions()), R"({"City":[["scope","entities"]]})");
}

// What finalize stores, as the runtime reads it back, and the ids of the
// uris the definitions name.
TEST(ConceptDefinitionsTest, StoredRowAndRegisteredUris) {
  Source const source(
      "on City : { scope = \"entities\", attributes = @( kind = \"city\" ) };\n"
      "on Town : { triggers = [ ::p::m::f, zek::push_att ] };\n");
  TempDir const dir;
  std::string const dom = dir.file("d.dom");
  StoreBuild build(dom);
  build.source("a.zek", source.root());
  build.finish();
  EXPECT_EQ(row_data(dom, "uniq_concept_definitions"),
            R"({"City":[["scope","entities"],)"
            R"(["attributes",{"array":[["kind","\"city\""]],"type":"AttributeCollection"}]],)"
            R"("Town":[["trigger",{"array":[{"function":"::p::m::f","type":"AssignCaptureGroup"},)"
            R"({"function":"zek::push_att","type":"AssignCaptureGroup"}],)"
            R"("type":"vector<AssignCaptureGroup>"}]]})");
  EXPECT_EQ(row_data(dom, "uniq_capture_map"), R"({"::p::m::f":2,"entities":1})");
  EXPECT_EQ(row_data(dom, "uniq_concept_map"), R"({"::p::m::f":2,"entities":1})");
}

// A build that collects a source again extends the definitions it stored:
// they read back equal to the statements parsed again, which add nothing.
TEST(ConceptDefinitionsTest, CollectingASourceAgainAddsNothing) {
  Source const source(
      "on City : { attributes = @(kind=\"place\"), map = [ Place ] };\n"
      "on Person, City : { scope = \"sentence\", attributes = @( kind=\"x\" ), "
      "triggers = [ Xx::Yy, Zz ] };\n"
      "on Town : { map = Place };\n");
  TempDir const dir;
  std::string const dom = dir.file("d.dom");
  std::vector<std::string> stored;
  for (bool const full : {true, false, false}) {
    StoreBuild build(dom, full);
    build.source("a.zek", source.root());
    build.finish();
    stored.push_back(row_data(dom, "uniq_concept_definitions"));
  }
  EXPECT_THAT(stored, ElementsAre(stored[0], stored[0], stored[0]));
  EXPECT_NE(stored[0].find(R"("type":"vector<AssignCaptureGroup>")"), std::string::npos);
}

}  // namespace
