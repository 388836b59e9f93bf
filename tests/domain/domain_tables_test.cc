/*
 * Tests the core readers of a domain file against files built from a DomainLayout fixture. Each
 * test fills a layout, calls open() to write it and reopen it through the store, then checks what
 * the readers return: the SDK version, the concept and capture id tables and their reverse map,
 * concept definitions with their scopes and triggers. It also checks that ids wider than 32 bits
 * and damaged tables make the file refused as corrupt, with the table named in the message.
 */
#include "domain/domain_tables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "afst/store.h"
#include "domain/concept_definition.h"
#include "foundation/exception.h"
#include "support/domfix/domain_layout.h"
#include "support/temp_dir.h"

namespace {

namespace core = qor::core;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using Target = qor::compiler::ast::node::AssignCaptureGroup;

class DomainTablesTest : public ::testing::Test {
 protected:
  // Every call writes to the same file name, geo.dom, in this test's directory, and returns the
  // opened handle; the shared_ptr keeps the database open for as long as the readers hold it.
  std::shared_ptr<sqlite3> open(domfix::DomainLayout const& layout) {
    auto const path = dir_.file("geo.dom");
    domfix::write_domain(layout, path);
    return qor::afst::serialization::open_file(path);
  }

  // The attributes of a definition as "key=value" texts, in list order.
  static std::vector<std::string> texts(qor::Attributes const& attributes) {
    // Joins each key with the to_string form of its value, so the tests can compare plain strings.
    std::vector<std::string> out;
    for (auto const& pair : attributes)
      out.push_back(pair.first + "=" + qor::to_string(pair.second));
    return out;
  }

  // gtest builds a fresh fixture for each test, so each test writes into its own directory.
  zentak_test::TempDir dir_;
};

TEST_F(DomainTablesTest, SdkVersionIsTheFirstWord) {
  // Leading spaces and a trailing newline are trimmed, text after the first space is dropped, and
  // empty data stays empty.
  for (auto const& [data, word] : std::vector<std::pair<std::string, std::string>>{
           {"3.1.2", "3.1.2"}, {" 3.1.2\n", "3.1.2"}, {"3.1.2 x", "3.1.2"}, {"", ""}}) {
    domfix::DomainLayout layout;
    layout.sdk_version = data;
    EXPECT_EQ(core::load_sdk_version(open(layout)), word) << data;
  }
  domfix::DomainLayout none;
  // With no version set, the loader returns an empty string instead of throwing.
  none.sdk_version.reset();
  EXPECT_EQ(core::load_sdk_version(open(none)), "");
}

TEST_F(DomainTablesTest, IdTablesReadById) {
  domfix::DomainLayout layout;
  // Person and Place share id 7, so only one name can come back for that id; here it is Person.
  // The "$tmp" entries are left out unless the loader's flag is true.
  layout.concepts = qor::compiler::Id2Info{{"Person", {7}}, {"Place", {7}}, {"$tmp", {2}}};
  // 0xFFFFFFFF is the widest id that still fits 32 bits, and it loads.
  layout.captures =
      qor::compiler::Id2Info{{"Person", {3}}, {"$tmp", {1}}, {"City", {4}}, {"Big", {0xFFFFFFFF}}};
  auto const db = open(layout);

  // Pairs come back keyed and ordered by id, so Place, which reuses 7, is absent.
  auto const concepts = core::load_concept_groups_pairs(db, false);
  EXPECT_THAT(concepts, ElementsAre(Pair(7u, "Person")));
  EXPECT_THAT(core::reverse_map(concepts), ElementsAre(Pair("Person", 7u)));
  EXPECT_THAT(core::load_concept_groups_pairs(db, true),
              ElementsAre(Pair(2u, "$tmp"), Pair(7u, "Person")));

  EXPECT_THAT(core::load_capture_groups_pairs(db, false),
              ElementsAre(Pair(3u, "Person"), Pair(4u, "City"), Pair(0xFFFFFFFFu, "Big")));
  EXPECT_THAT(core::load_capture_groups_pairs(db, true),
              ElementsAre(Pair(1u, "$tmp"), Pair(3u, "Person"), Pair(4u, "City"),
                          Pair(0xFFFFFFFFu, "Big")));
  // Annotations are the capture names without the "$" entry, in id order: 3, 4, then 0xFFFFFFFF. A
  // null handle yields an empty list rather than a failure.
  EXPECT_THAT(core::get_dom_db_annotations(db), ElementsAre("Person", "City", "Big"));
  EXPECT_THAT(core::get_dom_db_annotations(nullptr), IsEmpty());
}

// An id beyond 32 bits would share the number of its low bits with another
// concept: the file is refused as corrupt, whichever table holds it.
TEST_F(DomainTablesTest, IdsBeyond32BitsAreRefused) {
  domfix::DomainLayout layout;
  // 0x100000005 keeps 5 in its low 32 bits, the same as City; the message prints it in full as
  // 4294967301.
  layout.concepts = qor::compiler::Id2Info{{"City", {5}}, {"Big", {0x100000005}}};
  layout.captures = qor::compiler::Id2Info{{"$tmp", {0x100000000}}, {"City", {5}}};
  auto const db = open(layout);
  // Fails the test if the load returns normally and compares the message exactly; any other
  // exception type escapes and errors the test.
  auto const refusal = [&db](auto&& load, char const* message) {
    try {
      load(db);
      ADD_FAILURE() << "no refusal: " << message;
    } catch (qor::Exception const& error) {
      EXPECT_STREQ(error.what(), message);
    }
  };
  char const kConcepts[] =
      "Corrupt Domain file, id out of range in \"uniq_concept_map\": 4294967301";
  char const kCaptures[] =
      "Corrupt Domain file, id out of range in \"uniq_capture_map\": 4294967296";
  // The range check runs whether or not internal names are kept.
  refusal([](auto const& d) { core::load_concept_groups_pairs(d, true); }, kConcepts);
  refusal([](auto const& d) { core::load_concept_groups_pairs(d, false); }, kConcepts);
  // Left out as internal, it is still read.
  refusal([](auto const& d) { core::load_capture_groups_pairs(d, false); }, kCaptures);
  // Annotations read the capture table too, so they meet the same bad "$tmp" id, 0x100000000 =
  // 4294967296.
  refusal([](auto const& d) { core::get_dom_db_annotations(d); }, kCaptures);
}

TEST_F(DomainTablesTest, ReverseMapKeepsTheSmallestId) {
  // A appears with ids 9 and 2; the smaller one is kept whatever the input order.
  EXPECT_THAT(core::reverse_map({{9, "A"}, {2, "A"}, {5, "B"}}),
              ElementsAre(Pair("A", 2u), Pair("B", 5u)));
}

TEST_F(DomainTablesTest, MissingTablesReadAsEmpty) {
  // A default layout sets no tables, and each reader returns an empty result.
  auto const db = open(domfix::DomainLayout());
  EXPECT_THAT(core::load_concept_groups_pairs(db, true), IsEmpty());
  EXPECT_THAT(core::get_dom_db_annotations(db), IsEmpty());
  EXPECT_THAT(core::load_concept_definitions(db), IsEmpty());
}

// A damaged table, taken for an empty one, would leave the domain finding
// nothing without a word: each reader refuses the file as corrupt, naming
// the table and the fault.
TEST_F(DomainTablesTest, DamagedTablesMakeTheFileCorrupt) {
  // row names the table to overwrite, data is its raw stored text, and fault is a substring the
  // error must contain.
  struct Case {
    char const* row;
    char const* data;
    char const* fault;
  } const cases[] = {
      {"uniq_capture_map", "[1,2]", "type must be object, but is array"},
      {"uniq_capture_map", R"({"City":-1})", "number out of range: -1"},
      {"uniq_concept_map", R"({"City":4,"Town":"5"})", "type must be number, but is string"},
      {"uniq_concept_map", R"({"City":)", "parse error"},
      {"uniq_concept_definitions", R"({"a":)", "parse error"},
      {"uniq_concept_definitions", R"({"City":[["scope"]]})", "a definition pair must be"},
  };
  // Two readers use uniq_capture_map, the capture pairs and the annotations; each other table has
  // one reader. A reader that doesn't touch the damaged table sees default data and returns
  // normally.
  std::function<void(std::shared_ptr<sqlite3> const&)> const readers[] = {
      [](auto const& db) { core::load_concept_groups_pairs(db, true); },
      [](auto const& db) { core::load_capture_groups_pairs(db, false); },
      [](auto const& db) { core::get_dom_db_annotations(db); },
      [](auto const& db) { core::load_concept_definitions(db); },
  };
  for (Case const& c : cases) {
    domfix::DomainLayout layout;
    // The raw text replaces the table's stored contents as is, so malformed JSON reaches the
    // readers.
    layout.raw_rows[c.row] = c.data;
    auto const db = open(layout);
    int refused = 0;
    for (auto const& read : readers) {
      try {
        read(db);
      } catch (qor::Exception const& error) {
        ++refused;
        std::string const prefix =
            std::string("Corrupt Domain file, unreadable table \"") + c.row + "\": ";
        EXPECT_THAT(error.what(), ::testing::StartsWith(prefix));
        EXPECT_THAT(error.what(), ::testing::HasSubstr(c.fault));
      }
    }
    // Every reader of that table, and no other.
    EXPECT_EQ(refused, std::string(c.row) == "uniq_capture_map" ? 2 : 1) << c.row << " " << c.data;
  }
}

TEST_F(DomainTablesTest, ConceptDefinitionsAndTheirScopes) {
  domfix::DomainLayout layout;
  layout.raw_rows["uniq_concept_definitions"] =
      R"({"City":[["scope","entities"],["attributes",{"array":[["kind","\"city\""],["level","2"]],)"
      R"("type":"AttributeCollection"}]],"Town":[["scope","entities"],["note","\"q\""]],)"
      R"("Hub":[["scope","grammar"],["scope","last"],["scope","grammar"]]})";
  // Each ["key","value"] pair becomes one attribute. An "attributes" object adds its inner pairs
  // flat, removing the quotes of a quoted value: "\"city\"" becomes city.
  auto definitions = core::load_concept_definitions(open(layout));
  ASSERT_EQ(definitions.size(), 3u);
  EXPECT_THAT(texts(definitions["City"].attributes),
              ::testing::UnorderedElementsAre("scope=entities", "kind=city", "level=2"));
  // A text keeps its quotes; only pairs lose them.
  EXPECT_THAT(texts(definitions["Town"].attributes),
              ::testing::UnorderedElementsAre("scope=entities", "note=\"q\""));

  // Dispatch groups concept names by each scope value and strips the scope attributes from the
  // definitions it is given, which is why definitions is not const. Hub lists grammar twice but is
  // named once under it, so there are three actions: entities, grammar and last.
  auto const actions = qor::dispatch_concept_definitions(definitions);
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_THAT(actions.at("entities").concept_names, ElementsAre("City", "Town"));
  EXPECT_THAT(actions.at("grammar").concept_names, ElementsAre("Hub"));
  EXPECT_THAT(actions.at("last").concept_names, ElementsAre("Hub"));
  EXPECT_THAT(texts(definitions["City"].attributes),
              ::testing::UnorderedElementsAre("kind=city", "level=2"));
  EXPECT_THAT(texts(definitions["Town"].attributes), ElementsAre("note=\"q\""));
  EXPECT_THAT(definitions["Hub"].attributes, IsEmpty());
}

TEST_F(DomainTablesTest, TriggersBecomePlaceholdersInOrder) {
  domfix::DomainLayout layout;
  // Trigger entries become functions rather than attributes. A vector object yields one function
  // per array element, in order. A single object yields one function with its own attributes. A
  // vector object without an array yields none.
  layout.raw_rows["uniq_concept_definitions"] =
      R"({"City":[["triggers",{"array":[{"function":"::p::m::f","type":"AssignCaptureGroup"},)"
      R"({"function":"zek::push_att","type":"AssignCaptureGroup"}],"type":"vector<AssignCaptureGroup>"}]],)"
      R"("Lone":[["triggers",{"attributes":[["k","\"v\""]],"function":"Capital","type":"AssignCaptureGroup"}]],)"
      R"("None":[["triggers",{"type":"vector<AssignCaptureGroup>"}]]})";
  auto const definitions = core::load_concept_definitions(open(layout));
  auto const& city = definitions.at("City");
  EXPECT_THAT(city.attributes, IsEmpty());
  ASSERT_EQ(city.functions.size(), 2u);
  EXPECT_EQ(city.functions[0].uri, "::p::m::f");
  EXPECT_EQ(city.functions[1].uri, "zek::push_att");

  auto const& lone = definitions.at("Lone");
  ASSERT_EQ(lone.functions.size(), 1u);
  EXPECT_EQ(lone.functions[0].uri, "Capital");
  // The stored "\"v\"" is read back without its quotes.
  EXPECT_EQ(lone.functions[0].attributes.get_attribute("k"), "v");
  EXPECT_THAT(definitions.at("None").functions, IsEmpty());
}

TEST_F(DomainTablesTest, DefinitionsWrittenByTheTableWriterReadBack) {
  domfix::DomainLayout layout;
  // Target takes a function name and its attribute pairs. Here the table writer encodes the
  // triggers instead of raw JSON.
  layout.definitions = qor::compiler::AttributeCollectionMap{
      {"City", {{"triggers", std::vector<Target>{Target("f", {}), Target("g", {{"a", "1"}})}}}}};
  auto const definitions = core::load_concept_definitions(open(layout));
  ASSERT_EQ(definitions.at("City").functions.size(), 2u);
  EXPECT_EQ(definitions.at("City").functions[1].attributes.get_attribute("a"), "1");
}

// Every value form and id the builder writes, read by the loader.
TEST_F(DomainTablesTest, EveryTableTheBuilderWritesLoads) {
  domfix::DomainLayout layout;
  layout.concepts = qor::compiler::Id2Info{{"City", {4}}, {"Person", {3}}, {"$x", {9}}};
  // The non-ASCII capture name must come back byte for byte. It sorts after City in the
  // annotations because its id, 6, is larger than 4.
  layout.captures = qor::compiler::Id2Info{{"Z\xC3\xBCrich", {6}}, {"City", {4}}};
  // The three "triggers" entries, a single one, a vector of two and an empty vector, add up to
  // three functions in entry order. The empty "map" list adds no attribute, and "Empty" still
  // loads as a definition with nothing in it.
  layout.definitions = qor::compiler::AttributeCollectionMap{
      {"City",
       {{"scope", std::string("entities")},
        {"note", std::string("\"q\"")},
        {"attributes", qor::AttributeList{{"kind", "\"city\""}, {"level", "2"}}},
        {"triggers", Target("Capital", {{"k", "\"v\""}})},
        {"triggers", std::vector<Target>{Target("f", {}), Target("g", {})}},
        {"triggers", std::vector<Target>{}},
        {"map", qor::AttributeList{}}}},
      {"Empty", {}}};
  auto const db = open(layout);

  EXPECT_THAT(core::load_concept_groups_pairs(db, true),
              ElementsAre(Pair(3u, "Person"), Pair(4u, "City"), Pair(9u, "$x")));
  EXPECT_THAT(core::get_dom_db_annotations(db), ElementsAre("City", "Z\xC3\xBCrich"));

  auto const definitions = core::load_concept_definitions(db);
  ASSERT_EQ(definitions.size(), 2u);
  auto const& city = definitions.at("City");
  EXPECT_THAT(texts(city.attributes), ::testing::UnorderedElementsAre(
                                          "scope=entities", "note=\"q\"", "kind=city", "level=2"));
  ASSERT_EQ(city.functions.size(), 3u);
  EXPECT_EQ(city.functions[0].uri, "Capital");
  EXPECT_EQ(city.functions[0].attributes.get_attribute("k"), "v");
  EXPECT_EQ(city.functions[1].uri, "f");
  EXPECT_EQ(city.functions[2].uri, "g");
  EXPECT_THAT(definitions.at("Empty").attributes, IsEmpty());
  EXPECT_THAT(definitions.at("Empty").functions, IsEmpty());
}

}  // namespace
