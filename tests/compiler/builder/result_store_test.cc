// What the result store leaves in a domain file and its side file: rule
// ids and attributes, the id tables, the source-file table, and what a
// later build over the same files keeps and replaces.

#include "compiler/builder/result_store.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "afst/fsm_store.h"
#include "afst/store.h"
#include "compiler/builder/domain_database.h"
#include "foundation/exception.h"
#include "support/ast_builder.h"
#include "support/compiler_blackboard.h"
#include "support/domfix/net_text.h"
#include "support/encoder_paths.h"
#include "support/store_build.h"
#include "support/store_rows.h"
#include "support/temp_dir.h"

namespace {

using namespace zentak_test;  // NOLINT: the tree builders
namespace store = qor::afst::serialization;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Indexes every row of the file at `path` by its key for lookups that ignore order; emplace keeps
// the first row if a key ever came twice.
std::map<std::string, StoreRow> rows_by_key(std::string const& path) {
  std::map<std::string, StoreRow> rows;
  for (StoreRow& row : store_rows(path)) rows.emplace(row.key, std::move(row));
  return rows;
}

// rfind(prefix, 0) only tests for a match at position 0, so this keeps the rows whose key starts
// with `prefix`, in the order store_rows gives them; tests index the result by position, as in
// rules[0].
std::vector<StoreRow> rows_with_prefix(std::string const& path, std::string const& prefix) {
  std::vector<StoreRow> out;
  for (StoreRow& row : store_rows(path)) {
    if (row.key.rfind(prefix, 0) == 0) out.push_back(std::move(row));
  }
  return out;
}

// at() throws std::out_of_range for an absent key, so a table that was never written fails the
// test instead of comparing as empty; each call reads the file again.
std::string data_of(std::string const& path, std::string const& key) {
  return rows_by_key(path).at(key).data;
}

// Every row as "key\tattributes\tcontent", the content of a network being
// its paths, so that networks equal up to state numbering compare equal.
std::set<std::string> row_contents(std::string const& path) {
  // Opened once so that each network row can be read back as a network, while store_rows supplies
  // the keys, attributes and raw data.
  auto const db = store::open_file(path);
  std::set<std::string> out;
  for (StoreRow const& row : store_rows(path)) {
    std::string content = row.data;
    // Network rows are compared by their label paths of at most 16 arcs, not by their bytes, so
    // two builds that number states differently still give equal strings.
    if (row.key.rfind("rule_", 0) == 0 || row.key.rfind("bitset_", 0) == 0) {
      content.clear();
      for (std::string const& p : domfix::label_paths(*store::get_fsm(db, row.key), 16)) {
        content += p + ";";
      }
    } else if (row.key == "token_encoder") {
      content.clear();
      for (std::string const& p : encoder_paths(*store::get_fsm(db, row.key))) content += p + ";";
    }
    // Joined with tabs into one string, so a set of these compares key, attributes and content
    // together and ignores row order.
    out.insert(row.key + "\t" + row.attributes + "\t" + content);
  }
  return out;
}

// Builds the rule `{ "literal" } = uri` on `line`, a capture around one token, whose key ends in
// rule:uri{l<literal>l}, e.g. rule:X{lxl}.
ast::Statement one_token_rule(std::string const& literal, std::string const& uri, int line) {
  return rule(cap({tok(literal)}, uri), line);
}

TEST(ResultStoreTest, RuleIdsAndDebugInformation) {
  TempDir const dir;
  std::string const dom = dir.file("d.dom");
  StoreBuild build(dom);
  build.source("a/b/c/d.zek", root({one_token_rule("x", "X", 5)}));
  for (int i = 1; i < 10; ++i) build.source("s" + std::to_string(i) + ".zek", root({}));
  build.source("k/s10.zek", root({ns("geo", {one_token_rule("y", "Y", 1234)})}));
  build.source("ends/in/", root({one_token_rule("z", "Z", 7)}));
  build.finish();

  std::vector<StoreRow> const rules = rows_with_prefix(dom, "rule_");
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0].key, "rule_$VOZ:0_d.zek__l005_rule:X{lxl}");
  // The key keeps only d.zek, while the debug info keeps b/c/d.zek.
  EXPECT_THAT(rules[0].attributes, HasSubstr(";;debug_info=b/c/d.zek:5;rt="));
  EXPECT_EQ(rules[1].key, "rule_$VOZ:b___l007_rule:Z{lzl}");
  EXPECT_EQ(rules[2].key, "rule_geo_$VOZ:a_s10.zek__l1234_rule:Y{lyl}");
  // captures=2 because Y is the capture numbered after X of the first source.
  EXPECT_EQ(rules[2].attributes, "captures=2;groups=;;debug_info=k/s10.zek:1234;rt=2");
}

// A source opened again in one build keeps its index, and collecting it
// replaces the rules it had.
TEST(ResultStoreTest, ASourceOpenedAgainKeepsItsIndex) {
  TempDir const dir;
  std::string const dom = dir.file("d.dom");
  StoreBuild build(dom);
  build.source("a.zek", root({one_token_rule("x", "X", 1)}));
  build.source("b.zek", root({one_token_rule("y", "Y", 1)}));
  build.source("a.zek", root({one_token_rule("w", "W", 2)}));
  build.finish();
  std::vector<std::string> keys;
  for (StoreRow const& row : rows_with_prefix(dom, "rule_")) keys.push_back(row.key);
  EXPECT_THAT(keys, ElementsAre("rule_$VOZ:0_a.zek__l002_rule:W{lwl}",
                                "rule_$VOZ:1_b.zek__l001_rule:Y{lyl}"));
}

TEST(ResultStoreTest, RulesOfAChainShareItsIdAndCountOn) {
  TempDir const dir;
  std::string const dom = dir.file("d.dom");
  StoreBuild build(dom);
  // There are two chains, (A, B) and (C), plus the plain rule D. The key of each chained rule
  // carries $GRUUID:, a 36-character group id and a counter, which rule_chain reads back.
  build.source("c.zek", root({chain({one_token_rule("a", "A", 1), one_token_rule("b", "B", 2)}),
                              chain({one_token_rule("c", "C", 3)}), one_token_rule("d", "D", 4)}));
  build.finish();

  std::vector<std::string> group_ids;
  std::vector<long> counters;
  for (StoreRow const& row : rows_with_prefix(dom, "rule_")) {
    auto const [group_id, counter] = rule_chain(row.key);
    // D is outside any chain, so it has no group id and keeps the plain key form.
    if (group_id.empty()) {
      EXPECT_EQ(row.key, "rule_$VOZ:0_c.zek__l004_rule:D{ldl}");
      continue;
    }
    // Chained rules come in line order, so the expected lines are 1, 2 and 3 for A, B and C.
    EXPECT_THAT(row.key, StartsWith("rule_$VOZ:0_c.zek__l00" +
                                    std::to_string(group_ids.size() + 1) + "_$GRUUID:"));
    EXPECT_EQ(group_id.size(), 36u);
    group_ids.push_back(group_id);
    counters.push_back(counter);
  }
  ASSERT_EQ(group_ids.size(), 3u);
  EXPECT_EQ(group_ids[0], group_ids[1]);
  EXPECT_NE(group_ids[1], group_ids[2]);
  // Counters run on across both chains of the build (A n, B n+1, C n+2), while only A and B share
  // a group id.
  EXPECT_EQ(counters[1], counters[0] + 1);
  EXPECT_EQ(counters[2], counters[0] + 2);
}

TEST(ResultStoreTest, TheSameRuleTwiceOnOneLineIsStoredOnce) {
  TempDir const dir;
  std::string const dom = dir.file("d.dom");
  StoreBuild build(dom);
  build.source("r.zek", root({one_token_rule("a", "A", 3), one_token_rule("a", "A", 3),
                              one_token_rule("a", "A", 4)}));
  build.finish();
  EXPECT_EQ(rows_with_prefix(dom, "rule_").size(), 2u);
  EXPECT_EQ(rows_with_prefix(dom, "bitset_").size(), 2u);
}

// `{ "New" } = City`, then `{ City "x" } = Place`; a later build over the
// same files numbers on from the stored tables.
TEST(ResultStoreTest, CaptureAndConceptIdsStayAcrossBuilds) {
  TempDir const dir;
  std::string const dom = dir.file("d.dom");
  {
    StoreBuild build(dom);
    build.source("p.zek", root({one_token_rule("New", "City", 1),
                                rule(cap({con("City"), tok("x")}, "Place"), 2)}));
    build.finish();
  }
  std::vector<StoreRow> const rules = rows_with_prefix(dom, "rule_");
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].attributes, "captures=1;groups=;;debug_info=p.zek:1;rt=2");
  // captures= carries the capture's id: City 1, Place 2.
  EXPECT_EQ(rules[1].attributes, "captures=2;groups=1;;debug_info=p.zek:2;rt=2");
  EXPECT_EQ(data_of(dom, "uniq_concept_map"), R"({"City":1,"Place":2})");
  EXPECT_EQ(data_of(dom, "uniq_capture_map"), R"({"City":1,"Place":2})");
  // Token keys wrap the literal as l...l and are numbered by first use: New 1, x 2.
  EXPECT_EQ(data_of(dom, "uniq_token_map"), R"({"lNewl":1,"lxl":2})");

  {
    // With false, the stored tables are read back instead of starting afresh, so City keeps 1 and
    // the new capture Town gets 3, after Place's 2.
    StoreBuild build(dom, false);
    build.source("q.zek", root({rule(cap({con("City"), tok("y")}, "Town"), 1)}));
    EXPECT_EQ(build.store().get_id(con("City")), 1u);
    EXPECT_EQ(build.store().get_id(cap({}, "Town")), 3u);
    build.finish();
  }
  EXPECT_EQ(data_of(dom, "uniq_concept_map"), R"({"City":1,"Place":2,"Town":3})");
  // The new rule's captures=3 is Town's id from the continued numbering.
  EXPECT_EQ(rows_with_prefix(dom, "rule_").back().attributes,
            "captures=3;groups=1;;debug_info=q.zek:1;rt=2");
}

TEST(ResultStoreTest, CaptureOfAUri) {
  TempDir const dir;
  StoreBuild build(dir.file("d.dom"));
  auto& store = build.store();
  EXPECT_EQ(store.add_concept(con("Person")), 1u);
  // add_capture returns the concept-map id, so City is 2 after Person's 1 and the second call
  // gives the same 2; the capture map numbers captures on their own, so City is capture 1 there.
  EXPECT_EQ(store.add_capture("City"), 2u);
  EXPECT_EQ(store.add_capture("City"), 2u);
  // zek::trigger gets the all-ones id and is entered in neither map.
  EXPECT_EQ(store.add_capture("zek::trigger"), ~std::uint64_t{0});
  build.finish();
  EXPECT_EQ(data_of(dir.file("d.dom"), "uniq_concept_map"), R"({"City":2,"Person":1})");
  EXPECT_EQ(data_of(dir.file("d.dom"), "uniq_capture_map"), R"({"City":1})");
}

TEST(ResultStoreTest, RowsOfAFreshBuild) {
  TempDir const dir;
  std::string const dom = dir.file("d.dom");
  StoreBuild build(dom);
  // For an absolute source path, the key keeps only p.zek, while the side file maps both 0_p.zek
  // and rules/geo/p.zek to the full path.
  build.source("/w/rules/geo/p.zek",
               root({one_token_rule("a", "A", 1), ns("n", {one_token_rule("b", "B", 2)})}));
  build.finish();

  std::vector<std::string> keys;
  for (StoreRow const& row : store_rows(dom)) keys.push_back(row.key);
  // The keys come in byte order: bitset rows, then rule rows, then the version, encoder and
  // tables.
  EXPECT_THAT(keys, ElementsAre("bitset_$VOZ:0_p.zek__l001_rule:A{lal}",
                                "bitset_n_$VOZ:0_p.zek__l002_rule:B{lbl}",
                                "rule_$VOZ:0_p.zek__l001_rule:A{lal}",
                                "rule_n_$VOZ:0_p.zek__l002_rule:B{lbl}", "sdk_version",
                                "token_encoder", "uniq_capture_map", "uniq_concept_definitions",
                                "uniq_concept_map", "uniq_token_map"));
  // With no concept definitions, the table is still written and holds JSON null.
  EXPECT_EQ(data_of(dom, "uniq_concept_definitions"), "null");
  // The side file, dom + "_inc", holds the filename map and one uniq_source_uses row per source
  // path, listing the captures, concepts and token keys of its rules.
  EXPECT_THAT(store_rows(dom + "_inc"),
              ElementsAre(StoreRow{"uniq_id_2_filename_map", "",
                                   R"({"0_p.zek":"/w/rules/geo/p.zek",)"
                                   R"("rules/geo/p.zek":"/w/rules/geo/p.zek"})"},
                          StoreRow{"uniq_source_uses/w/rules/geo/p.zek", "",
                                   R"({"captures":["A","B"],"concepts":[],"tokens":["lal","lbl"]})"}));
}

TEST(ResultStoreTest, UpdateLexiconTypes) {
  struct Case {
    char const* options;
    std::set<std::string> types;
  } const cases[] = {
      {R"({"update_lexicons":"none"})", {}},
      {R"({"update_lexicons":"stem;literal"})", {"literal", "stem"}},
      // The lemma streams share the tables of the stem streams.
      {R"({"update_lexicons":"lemma;normalized_lemma"})", {"normalized_stem", "stem"}},
      {R"({})",
       {"canonical", "component", "head", "literal", "normalized_literal", "normalized_stem",
        "stem"}},
  };
  TempDir const dir;
  for (Case const& c : cases) {
    // true starts each build afresh over the one file; update_types() reports the lexicon tables
    // the options select, and {} selects all seven.
    StoreBuild build(dir.file("d.dom"), true, c.options);
    EXPECT_EQ(build.store().update_types(), c.types) << c.options;
  }

  // Without lexicon types the tables, the encoder and the source files are
  // written all the same.
  StoreBuild build(dir.file("d.dom"), true, R"({"update_lexicons":"none"})");
  // With update_lexicons set to none, a source is still collected, and every table checked below
  // must be written.
  build.source("p.zek", root({one_token_rule("a", "A", 1)}));
  build.finish();
  auto const rows = rows_by_key(dir.file("d.dom"));
  for (char const* key : {"token_encoder", "uniq_token_map", "uniq_concept_map",
                          "uniq_capture_map", "uniq_concept_definitions"}) {
    EXPECT_EQ(rows.count(key), 1u) << key;
  }
  // The filename map still goes to the side file.
  EXPECT_EQ(rows_by_key(dir.file("d.dom_inc")).count("uniq_id_2_filename_map"), 1u);
}

// A stored table of another form would read as empty and the build would
// number from 1 again while kept rules carry the old ids.
TEST(ResultStoreTest, ADamagedTableIsNotTakenForAnEmptyOne) {
  TempDir const dir;
  std::string const dom = dir.file("d.dom");
  struct Case {
    char const* key;
    bool side;
  } const cases[] = {{"uniq_token_map", false},         {"uniq_concept_map", false},
                     {"uniq_capture_map", false},       {"uniq_concept_definitions", false},
                     {"uniq_id_2_filename_map", true}};
  // "[1,2]" is valid JSON but not the table's form, so reopening with false must stop with a
  // FatalException that names the key.
  for (Case const& c : cases) {
    { StoreBuild(dom).finish(); }
    std::string const payload = "[1,2]";
    store::store_binary_data(store::open_file(c.side ? dom + "_inc" : dom).get(), c.key, "",
                             payload.data(), payload.size());
    try {
      StoreBuild build(dom, false);
      ADD_FAILURE() << c.key << ": no exception";
    } catch (qor::FatalException const& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Cannot read stored table ") + c.key);
    }
  }

  // Cut-off JSON fails in the parser instead, and its exception passes through unchanged. The side
  // file still holds "[1,2]" from the last case, so this part relies on the token map being read
  // before it.
  std::string const not_json = "{\"a\":";
  store::store_binary_data(store::open_file(dom).get(), "uniq_token_map", "", not_json.data(),
                           not_json.size());
  try {
    StoreBuild build(dom, false);
    ADD_FAILURE() << "no exception";
  } catch (qor::FatalException const&) {
    ADD_FAILURE() << "a parse error is the JSON library's";
  } catch (std::exception const& e) {
    EXPECT_THAT(e.what(), HasSubstr("parse_error"));
  }
}

TEST(ResultStoreTest, Failures) {
  TempDir const dir;
  BoundBlackboard const without_database;
  // A ResultStore needs the blackboard's database and throws while it is being constructed if
  // there is none.
  EXPECT_THROW(qor::compiler::ResultStore{*without_database.blackboard}, qor::FatalException);

  StoreBuild build(dir.file("d.dom"));
  try {
    // get_id only returns ids of keys already collected; the message names the token key, lal for
    // the literal a.
    build.store().get_id(tok("a"));
    FAIL() << "no exception";
  } catch (qor::FatalException const& e) {
    EXPECT_STREQ(e.what(), "unregistered id key: lal");
  }
  // An unknown concept throws the same way.
  EXPECT_THROW(build.store().get_id(con("City")), qor::FatalException);
}

// Dropping the rules of 1_a.zek_ leaves those of 11_a.zek_, 1_A.zek_ and
// 1xa.zek_, which a LIKE pattern would take too.
TEST(ResultStoreTest, OldRulesAreDroppedByTheirExactFileId) {
  TempDir const dir;
  std::string const dom = dir.file("d.dom");
  { StoreBuild(dom).finish(); }
  {
    auto const db = store::open_file(dom);
    for (char const* file_id : {"1_a.zek_", "11_a.zek_", "1_A.zek_", "1xa.zek_"}) {
      for (char const* prefix : {"rule_", "bitset_"}) {
        // Keys take the form the build writes (prefix, $VOZ:, file id, _l001_rule:x), so the file
        // id being dropped has to be matched exactly inside them.
        std::string const key = std::string(prefix) + "$VOZ:" + file_id + "_l001_rule:x";
        // The rows need no data; only their keys are checked.
        store::store_binary_data(db.get(), key, "", "", 0);
      }
    }
    // The filename map ties file id 1_a.zek to /r/a.zek, so building /r/a.zek again with false
    // finds that id and drops its rows.
    std::string const files = R"({"0_b.zek":"/r/b.zek","1_a.zek":"/r/a.zek"})";
    store::store_binary_data(store::open_file(dom + "_inc").get(), "uniq_id_2_filename_map", "",
                             files.data(), files.size());
  }
  StoreBuild build(dom, false);
  // The empty tree adds no rules, leaving only the three near-miss rows.
  build.source("/r/a.zek", root({}));
  build.finish();
  std::vector<std::string> keys;
  for (StoreRow const& row : rows_with_prefix(dom, "rule_")) keys.push_back(row.key);
  EXPECT_THAT(keys, ElementsAre("rule_$VOZ:11_a.zek__l001_rule:x",
                                "rule_$VOZ:1_A.zek__l001_rule:x",
                                "rule_$VOZ:1xa.zek__l001_rule:x"));
  // Bitset rows are dropped by the same exact id, so three of the four remain.
  EXPECT_EQ(rows_with_prefix(dom, "bitset_").size(), 3u);
}

// A source built again alone keeps its file index, so its earlier rules go
// and the files end as a fresh build of all sources leaves them.
TEST(ResultStoreTest, AStableFileIndexAcrossIncrementalBuilds) {
  TempDir const dir;
  std::string const a = dir.file("a.zek");
  std::string const b = dir.file("b.zek");
  auto const a_tree = root({one_token_rule("a", "A", 1)});
  auto const b_tree = [](int line) {
    return root({chain({one_token_rule("b", "B", line)}), one_token_rule("c", "C", line + 1)});
  };
  std::string const dom = dir.file("d.dom");
  {
    StoreBuild build(dom);
    build.source(a, a_tree);
    build.source(b, b_tree(3));
    build.finish();
  }
  {
    // b.zek is built alone with false and must find its index 1 in the stored filename map.
    StoreBuild build(dom, false);
    build.source(b, b_tree(4));
    build.finish();
  }
  for (StoreRow const& row : store_rows(dom)) {
    EXPECT_THAT(row.key, ::testing::Not(HasSubstr("$VOZ:1_b.zek__l003_")));
  }
  std::string const fresh = dir.file("fresh.dom");
  {
    StoreBuild build(fresh);
    build.source(a, a_tree);
    build.source(b, b_tree(4));
    build.finish();
  }
  // Chain ids and counters differ from build to build.
  auto const without_chains = [](std::set<std::string> const& rows) {
    std::set<std::string> out;
    for (std::string row : rows) {
      auto const [group_id, counter] = rule_chain(row);
      if (!group_id.empty()) {
        // A chained row contains the group id, "-", the counter and "_"; each occurrence becomes
        // "_", so rows from the two builds can be compared.
        std::string const part = group_id + "-" + std::to_string(counter) + "_";
        for (auto at = row.find(part); at != std::string::npos; at = row.find(part)) {
          row.replace(at, part.size(), "_");
        }
      }
      out.insert(row);
    }
    return out;
  };
  EXPECT_EQ(without_chains(row_contents(dom)), without_chains(row_contents(fresh)));
  // The side files are compared as they are.
  EXPECT_EQ(row_contents(dom + "_inc"), row_contents(fresh + "_inc"));
}

}  // namespace
