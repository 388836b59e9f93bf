// The lexicon change detector over parsed sources and a domain's side file,
// build after build, and the result store's concept definitions after an
// "on" statement changed.

#include "compiler/builder/lexicon_change_detector.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "afst/store.h"
#include "compiler/builder/domain_database.h"
#include "compiler/builder/result_store.h"
#include "compiler/builder/text_hash.h"
#include "compiler/frontend/blackboard.h"
#include "format/table_rows.h"
#include "support/compiler_blackboard.h"
#include "support/parsed_source.h"
#include "support/store_rows.h"
#include "support/temp_dir.h"

namespace {

using qor::compiler::HashInfoType;
using qor::compiler::LexiconChangeDetector;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using zentak_test::BoundBlackboard;
using zentak_test::KeptSource;
using zentak_test::StoreRow;
using zentak_test::TempDir;

using Root = qor::compiler::ast::node::Root;
using Sources = std::vector<std::pair<std::string, std::string>>;  // path, text

// The hash rows of a side file, key to DATA.
std::map<std::string, std::string> hash_rows(std::string const& dom) {
  std::map<std::string, std::string> rows;
  // `rfind(prefix, 0) == 0` matches the prefix only at position 0, so a key that merely contains
  // "uniq_lexicon_hash" later on is not kept.
  for (StoreRow const& row : zentak_test::store_rows(dom + "_inc")) {
    if (row.key.rfind("uniq_lexicon_hash", 0) == 0) rows.emplace(row.key, row.data);
  }
  return rows;
}

// One detection walk over `sources` into the domain files at `dom` (kept
// from earlier walks), finalized as a build that went well; the changed
// types. With `database` false the blackboard holds no domain database.
// `rewrite`, when given, changes each tree before the detector sees it.
std::vector<std::string> detect(std::string const& dom, Sources const& sources,
                                bool database = true,
                                std::function<void(Root&)> const& rewrite = nullptr) {
  // A fresh blackboard is used for each call, so only the domain files on disk carry state from
  // one walk to the next.
  BoundBlackboard const bound;
  if (database) {
    // The last argument is the one `build()` below passes as `full`; here it is always false.
    bound->domain_database =
        std::make_shared<qor::compiler::DomainDatabase>(bound.blackboard.get(), dom, -1, false);
  }
  auto const detector = qor::compiler::get_visitor_detect_incremental_changes(*bound.blackboard);
  for (auto const& [path, text] : sources) {
    KeptSource const source(text, path);
    EXPECT_THAT(source.parsed.errors(), IsEmpty()) << text;
    qor::compiler::get_ctx().set_blackboard(bound.blackboard.get());
    // The root is a copy, so `rewrite` changes only what the detector walks, never
    // `source.parsed`.
    Root root = source.root();
    if (rewrite) rewrite(root);
    // Each source is bracketed by open and close with its path, and that path becomes the suffix
    // of its stored key, "uniq_lexicon_hash" + path.
    detector->open(path);
    detector->collect(root);
    detector->close(path);
  }
  // Finalize runs once, after every source is walked; the rows the tests read back exist only
  // after this step.
  detector->finalize();
  // The list can hold a type more than once, as in the "stem", "stem" expectation below.
  return detector->changed_types();
}

// The table the detector stores for a source seen for the first time.
HashInfoType hashes_of(std::string const& text,
                       std::function<void(Root&)> const& rewrite = nullptr) {
  // Each call gets a new directory, so no row exists yet and the source is always seen for the
  // first time.
  TempDir const dir;
  std::string const dom = dir.file("d.dom");
  detect(dom, {{"/s.zek", text}}, true, rewrite);
  auto const db = qor::afst::serialization::open_file(dom + "_inc");
  // The key is the prefix followed directly by the path "/s.zek", with no separator added.
  return qor::afst::serialization::get_object<HashInfoType>(db.get(), "uniq_lexicon_hash/s.zek");
}

// These pinned values catch any change to `text_hash`, which would also change every hash that
// earlier builds stored.
TEST(TextHashTest, KnownValues) {
  EXPECT_EQ(qor::compiler::text_hash(""), 6142509188972423790u);
  EXPECT_EQ(qor::compiler::text_hash("literal"), 7317456196447129478u);
  // One whole block and one byte left over.
  EXPECT_EQ(qor::compiler::text_hash("abcdefghi"), 13036955925923793583u);
}

TEST(LexiconChangeDetectorTest, ASourceSeenFirstIsListedAndStored) {
  TempDir const dir;
  std::string const dom = dir.file("d.dom");
  std::string const path = "/data/dom/cities.zek";
  Sources const sources = {{path, "lexicon: { Paris } = City;\nrule:{ <\"a\"> } = Word;"}};
  // The rule statement adds no type; only the literal lexicon is listed.
  EXPECT_THAT(detect(dom, sources), ElementsAre("literal"));
  EXPECT_EQ(hash_rows(dom),
            (std::map<std::string, std::string>{
                {"uniq_lexicon_hash" + path, "{\"literal\":4487623281815593561}"}}));
  auto const db = qor::afst::serialization::open_file(dom + "_inc");
  std::ostringstream text;
  // Streaming a HashInfoType writes each pair as "type:hash;".
  text << qor::afst::serialization::get_object<HashInfoType>(db.get(), "uniq_lexicon_hash" + path);
  EXPECT_EQ(text.str(), "literal:4487623281815593561;");

  // The same source again lists nothing and writes nothing.
  qor::afst::serialization::store_binary_data(db.get(), "uniq_lexicon_hash" + path, "",
                                              "{\"literal\":4487623281815593561 }", 32);
  // The row was rewritten by hand with a space before the closing brace (32 bytes) but holds the
  // same JSON value. Nothing is listed, so the comparison is by parsed value, not by text.
  EXPECT_THAT(detect(dom, sources), IsEmpty());
  // The row still has the extra space, so the detector did not write it again; `at` would also
  // throw if the row had been removed.
  EXPECT_EQ(hash_rows(dom).at("uniq_lexicon_hash" + path), "{\"literal\":4487623281815593561 }");
}

TEST(LexiconChangeDetectorTest, LaterBuildsListWhatChanged) {
  TempDir const dir;
  std::string const dom = dir.file("d.dom");
  std::string const stems = "lexicon:(input=\"stem\"){ gehen, laufen } = Go;";
  std::string const literals = "lexicon: { Paris } = City;\nlexicon: { John } = Person;";
  // This first build only stores rows for both sources; its list is not checked.
  detect(dom, {{"/a.zek", stems}, {"/b.zek", literals + "\n" + stems}});

  // One entry of a stem lexicon changed, in one source.
  EXPECT_THAT(detect(dom, {{"/a.zek", "lexicon:(input=\"stem\"){ gehen, rennen } = Go;"},
                           {"/b.zek", literals + "\n" + stems}}),
              ElementsAre("stem", "stem"));
  // Every literal lexicon of a source removed.
  EXPECT_THAT(detect(dom, {{"/b.zek", stems}}), ElementsAre("literal"));
  // The row of /b.zek still exists, since it keeps a stem lexicon, but it has no "literal" key
  // left.
  EXPECT_EQ(hash_rows(dom).at("uniq_lexicon_hash/b.zek").find("literal"), std::string::npos);
  // Its last lexicon removed, as a full build it has no row.
  EXPECT_THAT(detect(dom, {{"/b.zek", "rule:{ <\"a\"> } = Word;"}}), ElementsAre("stem"));
  // Once no lexicon remains, the row is deleted rather than stored empty, and its last type,
  // "stem", is listed as changed.
  EXPECT_EQ(hash_rows(dom).count("uniq_lexicon_hash/b.zek"), 0u);
  // A source not visited keeps its row.
  EXPECT_EQ(hash_rows(dom).count("uniq_lexicon_hash/a.zek"), 1u);
}

TEST(LexiconChangeDetectorTest, WhatChangesAHash) {
  std::string const base =
      "lexicon: { Paris, Rome : roma } = City@(kind=\"city\");\n"
      "lexicon: { John } = Person;\n"
      "rule:{ <\"a\"> } = Word;";
  HashInfoType const hashes = hashes_of(base);
  // Both lexicons of the base are literal and share one hash, and the rule adds no key, so the
  // table has a single entry.
  ASSERT_EQ(hashes.size(), 1u);
  struct Case {
    // `same` tells whether the source's table must equal the base's.
    std::string source;
    bool same;
  };
  // Reordering entries, dropping or changing the rule, nesting in namespaces and an explicit
  // input="literal" keep the hash. A changed concept name, attribute value, entry text or entry
  // value changes it. The last case shows that entries are hashed together with their lexicon's
  // target, so moving them between lexicons counts as a change.
  std::vector<Case> const cases = {
      {"lexicon: { Rome : roma, Paris } = City@(kind=\"city\");\n"
       "lexicon: { John } = Person;",
       true},
      {"lexicon: { John } = Person;\nrule:{ <\"b\"> } = Other;\n"
       "namespace n { namespace m { lexicon: { Paris, Rome : roma } = City@(kind=\"city\"); } }",
       true},
      {"lexicon:(input=\"literal\"){ Paris, Rome : roma } = City@(kind=\"city\");\n"
       "lexicon: { John } = Person;",
       true},
      {"lexicon: { Paris, Rome : roma } = Town@(kind=\"city\");\n"
       "lexicon: { John } = Person;",
       false},
      {"lexicon: { Paris, Rome : roma } = City@(kind=\"town\");\n"
       "lexicon: { John } = Person;",
       false},
      {"lexicon: { Paris, Roma : roma } = City@(kind=\"city\");\n"
       "lexicon: { John } = Person;",
       false},
      {"lexicon: { Paris, Rome : rome } = City@(kind=\"city\");\n"
       "lexicon: { John } = Person;",
       false},
      // Entries swapped between two lexicons of one source.
      {"lexicon: { John, Rome : roma } = City@(kind=\"city\");\n"
       "lexicon: { Paris } = Person;",
       false},
  };
  for (Case const& c : cases) {
    // The whole tables are compared, so a missing or extra type key also counts as a difference.
    EXPECT_EQ(hashes_of(c.source) == hashes, c.same) << c.source;
  }
  // A chain holds no lexicon in a source, but the walk enters chains too.
  EXPECT_EQ(hashes_of(base,
                      [](Root& root) {
                        // Every top-level statement is moved into one priority group, and the
                        // expected hash still matches the base, which shows the walk descends into
                        // the group.
                        qor::compiler::ast::node::PriorityGroup chain;
                        chain.statements = std::move(root.statements);
                        root.statements = {chain};
                      }),
            hashes);
}

TEST(LexiconChangeDetectorTest, InputTypesAndSums) {
  std::string const paris = "lexicon: { Paris } = City;";
  std::string const john = "lexicon: { John } = Person;";
  HashInfoType const both = hashes_of(paris + "\n" + john);
  // A type's hash is the sum of its lexicons' hashes: each lexicon alone gives one term.
  EXPECT_EQ(both.at("literal"), hashes_of(paris).at("literal") + hashes_of(john).at("literal"));

  HashInfoType const lemma = hashes_of("lexicon:(input=\"lemma\"){ gehen } = Go;");
  HashInfoType const stem = hashes_of("lexicon:(input=\"stem\"){ gehen } = Go;");
  // A lemma lexicon is counted under the "stem" key, the same as a stem lexicon.
  ASSERT_EQ(lemma.count("stem"), 1u);
  ASSERT_EQ(stem.count("stem"), 1u);
  // Counted under one stream, still a change.
  EXPECT_NE(lemma.at("stem"), stem.at("stem"));
  // In the same way, normalized_lemma is counted under "normalized_stem".
  EXPECT_EQ(
      hashes_of("lexicon:(input=\"normalized_lemma\"){ gehen } = Go;").count("normalized_stem"),
      1u);
}

TEST(LexiconChangeDetectorTest, ConceptDefinitionsCountUnderOn) {
  HashInfoType const on = hashes_of("on City : { map = [ Place ] };");
  // An "on" statement alone gives only the "on" key; no lexicon type appears.
  EXPECT_EQ(on.size(), 1u);
  EXPECT_EQ(on.count("on"), 1u);
  // The mapped concept and the concept being defined both enter the hash.
  EXPECT_NE(hashes_of("on City : { map = [ Town ] };"), on);
  EXPECT_NE(hashes_of("on Place : { map = [ Place ] };"), on);
}

TEST(LexiconChangeDetectorTest, WithoutSideFileEveryTypeChanges) {
  TempDir const dir;
  std::string const dom = dir.file("d.dom");
  Sources const sources = {{"/a.zek", "lexicon: { Paris } = City;"}};
  // Two builds in a row both list "literal", so without a database there is nothing to compare
  // against.
  for (int build = 0; build < 2; ++build) {
    EXPECT_THAT(detect(dom, sources, false), ElementsAre("literal"));
  }
  // The side file is never created.
  EXPECT_FALSE(std::filesystem::exists(dom + "_inc"));
}

TEST(LexiconChangeDetectorTest, DamagedRows) {
  TempDir const dir;
  std::string const dom = dir.file("d.dom");
  Sources const sources = {{"/a.zek", "lexicon: { Paris } = City;"}};
  detect(dom, sources);
  {
    auto const db = qor::afst::serialization::open_file(dom + "_inc");
    // The row is replaced by 15 bytes of valid JSON whose hash is a string instead of a number.
    qor::afst::serialization::store_binary_data(db.get(), "uniq_lexicon_hash/a.zek", "",
                                                "{\"literal\":\"x\"}", 15);
  }
  // Another form reads as nothing stored.
  EXPECT_THAT(detect(dom, sources), ElementsAre("literal"));
  {
    auto const db = qor::afst::serialization::open_file(dom + "_inc");
    // This 5-byte row is not valid JSON at all.
    qor::afst::serialization::store_binary_data(db.get(), "uniq_lexicon_hash/a.zek", "", "{\"lit",
                                                5);
  }
  // A row that does not parse is not treated as missing: the nlohmann parse error leaves `detect`
  // uncaught.
  EXPECT_THROW(detect(dom, sources), nlohmann::json::parse_error);
}

// A build of `sources` as an incremental build pass drives it: detection
// first, its list as "update_lexicons", then the result store.
void build(std::string const& dom, Sources const& sources, bool full) {
  BoundBlackboard const bound("{}");
  // `full` is true for a first or fresh build and false for the incremental rebuild in the test
  // below.
  bound->domain_database =
      std::make_shared<qor::compiler::DomainDatabase>(bound.blackboard.get(), dom, -1, full);
  auto const detector = qor::compiler::get_visitor_detect_incremental_changes(*bound.blackboard);
  // The parsed sources are kept alive until the result store has walked them, so both walks see
  // the same trees.
  std::vector<std::unique_ptr<KeptSource>> parsed;
  for (auto const& [path, text] : sources) {
    parsed.push_back(std::make_unique<KeptSource>(text, path));
    qor::compiler::get_ctx().set_blackboard(bound.blackboard.get());
    detector->open(path);
    detector->collect(parsed.back()->root());
    detector->close(path);
  }
  // The types are joined with ';' and duplicates are kept, e.g. "stem;stem". An empty list becomes
  // "none", which the collection tests show keeps every lexicon out.
  std::string types;
  for (std::string const& type : detector->changed_types()) {
    types += (types.empty() ? "" : ";") + type;
  }
  bound->options->add("update_lexicons", types.empty() ? "none" : types);
  {
    // The store is scoped so that it is finalized and destroyed before the detector is finalized.
    qor::compiler::ResultStore store(*bound.blackboard);
    for (std::size_t i = 0; i < sources.size(); ++i) {
      // The source filename is set on the blackboard before each source is opened in the store.
      bound->set_source_filename(sources[i].first);
      store.open(sources[i].first);
      store.collect(parsed[i]->root());
      store.close(sources[i].first);
    }
    store.finalize();
  }
  // The detector's rows are written only after the store has run.
  detector->finalize();
}

// Reads the main domain file, not the "_inc" side file. A missing row returns "", which looks the
// same as empty definitions.
std::string concept_definitions(std::string const& dom) {
  for (StoreRow const& row : zentak_test::store_rows(dom)) {
    if (row.key == "uniq_concept_definitions") return row.data;
  }
  return "";
}

TEST(LexiconChangeDetectorTest, ARemovedOnStatementIsGoneAfterAnIncrementalBuild) {
  TempDir const dir;
  std::string const incremental = dir.file("inc.dom");
  std::string const fresh = dir.file("full.dom");
  build(incremental,
        {{"/a.zek", "on City : { map = [ Place ] };"},
         {"/b.zek", "on Person : { scope = \"sentence\" };"}},
        true);
  // City is asserted to be present first, so its absence after the rebuild shows it was removed.
  ASSERT_NE(concept_definitions(incremental).find("City"), std::string::npos);

  Sources const edited = {{"/a.zek", "on Town : { scope = \"paragraph\" };"},
                          {"/b.zek", "on Person : { scope = \"sentence\" };"}};
  build(incremental, edited, false);
  build(fresh, edited, true);
  // An incremental rebuild must end with the same definitions as a full build of the edited
  // sources.
  EXPECT_EQ(concept_definitions(incremental), concept_definitions(fresh));
  EXPECT_EQ(concept_definitions(incremental).find("City"), std::string::npos);
}

}  // namespace
