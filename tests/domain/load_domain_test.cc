/*
 * Tests load_domain and its helpers on .dom files that domfix::write_domain writes from a
 * DomainLayout into a temporary folder. Most tests describe a layout, load it into the fixture's
 * facade and check what the facade then holds: clusters of rules in match order, flags, concept
 * tables and definitions, exported concepts, lexicons and the information JSON. Others check the
 * messages for damaged or unfinished files and building a domain from a source folder through the
 * registered compiler. The rest cover reading a rule side file once across threads and resolving
 * domain file names from environment variables.
 */
#include "compiler/builder/compile_entry.h"
#include "domain/domain_compiler.h"
#include "domain/load_domain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "afst/fsm_store.h"
#include "afst/store.h"
#include "domain/domain_facade.h"
#include "domain/output_filter.h"
#include "language/lexicon_facade.h"
#include "matching/rule_interface.h"
#include "support/domain_folder.h"
#include "support/domfix/domain_layout.h"
#include "support/domfix/net_text.h"
#include "support/error_text.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

using zentak_test::error_of;

// "<cluster name>|<collection name>|<kind>|<rule count>[|active]" per
// cluster, in match order.
std::vector<std::string> clusters(qor::DomainFacade const& facade) {
  // Lists clusters in the order facade.clusters holds them and checks each cluster's own name
  // against its key.
  std::vector<std::string> out;
  for (auto const& [name, cluster] : facade.clusters) {
    std::ostringstream text;
    text << name << "|" << cluster.collection_name << "|" << cluster.kind << "|"
         << cluster.rules.size() << (cluster.active ? "|active" : "");
    EXPECT_EQ(cluster.name, name);
    out.push_back(text.str());
  }
  return out;
}

// A rule in the given namespaces. group_counter copies line, identity defaults to rule:x, and
// every rule shares the same three-arc network.
domfix::RuleLayout rule(std::vector<std::string> namespaces, int line, std::string group = "",
                        std::string identity = "rule:x") {
  domfix::RuleLayout rule;
  rule.namespaces = std::move(namespaces);
  rule.line = line;
  rule.group = std::move(group);
  rule.group_counter = line;
  rule.identity = std::move(identity);
  rule.network = "0 1 cap:4\n1 2 tk:1\n2 3 capend:4\nfinal 3";
  return rule;
}

class LoadDomainTest : public ::testing::Test {
 protected:
  // Writes the layout as "<name>.dom" in the search folder and loads it.
  bool load(domfix::DomainLayout const& layout, std::string const& name = "geo") {
    // Writes over any earlier file of that name, so one test can load several layouts in turn.
    domfix::write_domain(layout, d_.file(name + ".dom"));
    return qor::load_domain(facade_, {d_.path().string()}, name);
  }

  std::string load_error(domfix::DomainLayout const& layout) {
    return error_of([&] { load(layout); });
  }

  zentak_test::TempDir tmp_;
  zentak_test::DomainFolder d_{tmp_.path() / "domains"};
  qor::DomainFacade facade_{"geo"};
};

TEST_F(LoadDomainTest, AnEmptyNameLoadsNothing) {
  // An empty name with no folders returns true and leaves the facade untouched, with build_time
  // -1.
  EXPECT_TRUE(qor::load_domain(facade_, {}, ""));
  EXPECT_EQ(facade_.info, nullptr);
  EXPECT_THAT(facade_.clusters, IsEmpty());
  EXPECT_EQ(facade_.encoder, nullptr);
  EXPECT_EQ(facade_.build_time(), -1);
}

TEST_F(LoadDomainTest, ADomainWithoutRules) {
  domfix::DomainLayout layout;
  // Captures and concepts are separate tables. $tmp is only a capture, and Person has id 4 as a
  // capture but id 7 as a concept.
  layout.captures = qor::compiler::Id2Info{{"Place", {5}}, {"Person", {4}}, {"$tmp", {1}}};
  layout.concepts = qor::compiler::Id2Info{{"Person", {7}}};
  ASSERT_TRUE(load(layout));

  std::string const file = d_.file("geo.dom");
  EXPECT_EQ(facade_.get_sqlite_filename(), file);
  // Written just now.
  EXPECT_LE(facade_.build_time(), std::time(nullptr));
  // The build time lies within the minute before the check.
  EXPECT_GE(facade_.build_time(), std::time(nullptr) - 60);
  // The empty clusters whose post steps run all the same.
  EXPECT_THAT(clusters(facade_),
              ElementsAre("instances|instances|0|0|active", "unknown_things|unknown_things|0|0|active"));
  EXPECT_EQ(facade_.flags, 0u);
  ASSERT_NE(facade_.encoder, nullptr);
  // An encoder object exists but holds no network, since the layout writes no token_encoder row.
  EXPECT_EQ(facade_.encoder->network, nullptr);
  EXPECT_THAT(facade_.concept_names, ElementsAre(Pair("Person", 7u)));
  EXPECT_THAT(facade_.concept_ids, ElementsAre(Pair(7u, "Person")));

  // The information document gains the version, the rule count and the
  // published concepts in id order.
  EXPECT_EQ(*facade_.info, json::parse(R"({"dom":{"dom_filename":")" + file +
                                       R"(","sdk_version":"3.1.2","rules":0,)"
                                       R"("concepts":["Person","Place"]},"dom_info":null})"));
  // Nothing listed: the capture names are exported.
  ASSERT_NE(facade_.exported_concepts, nullptr);
  // The exported capture names come in id order, Person 4 then Place 5, and $tmp is left out, as
  // in the information's concepts list.
  EXPECT_THAT(std::vector<std::string>(facade_.exported_concepts->begin(),
                                       facade_.exported_concepts->end()),
              ElementsAre("Person", "Place"));
}

TEST_F(LoadDomainTest, RulesGoIntoClustersAndPriorityGroups) {
  // Group ids for the grouped rules; rules 1 and 2 share uuid1.
  std::string const uuid1 = "6f1c2d3e-0000-4a5b-8c9d-000000000001";
  std::string const uuid2 = "6f1c2d3e-0000-4a5b-8c9d-000000000002";
  domfix::DomainLayout layout;
  // Two rules grouped by uuid1 and one by uuid2, then ungrouped grammar rules, a nested grammar
  // namespace, names differing from grammar by case or suffix, and conjectures and anaphora rules.
  layout.rules = {
      rule({"grammar"}, 1, uuid1, "rule:City{a_b-c}"),
      rule({"grammar"}, 2, uuid1, "rule:Town{x-y_z}"),
      rule({"grammar"}, 3, uuid2),
      rule({"grammar"}, 4),
      rule({"grammar", "sub"}, 5),
      rule({"grammarX"}, 6),
      rule({"Grammar"}, 7),
      rule({"conjectures"}, 8),
      rule({"anaphora"}, 9),
  };
  domfix::write_domain(layout, d_.file("geo.dom"));
  {
    // A row whose id has no namespace marker.
    auto const db = qor::afst::serialization::open_file(d_.file("geo.dom"));
    auto const net = domfix::network("0 1 tk:1\nfinal 1");
    qor::afst::serialization::store_fsm(*net, db, "rule_misc_rule:bare", "rt=1");
    qor::afst::serialization::store_fsm(*net, db, "bitset_misc_rule:bare", "");
  }
  ASSERT_TRUE(qor::load_domain(facade_, {d_.path().string()}, "geo"));

  // Grouped rules form kind-1 clusters whose collection is grammar_grammar_ plus the group. In
  // these lists, only the last cluster of each name is active. The counts add up to 10: nine
  // layout rules and the bare row.
  EXPECT_THAT(clusters(facade_),
              ElementsAre("grammar|grammar_grammar_" + uuid1 + "|1|2",
                          "grammar|grammar_grammar_" + uuid2 + "|1|1",
                          "grammar|grammar|0|1",
                          "grammar|grammar_sub|0|1|active",
                          "instances|instances|0|0|active",
                          "unknown_things|unknown_things|0|0|active",
                          "anaphora|anaphora|0|1|active",
                          // Namespaces that merely look like built-in ones.
                          "unnamed|Grammar|0|1",
                          "unnamed|conjectures|0|1",
                          "unnamed|grammarX|0|1",
                          "unnamed||0|1|active"));
  EXPECT_EQ(qor::count_rule(facade_), 10u);
  EXPECT_EQ((*facade_.info)["dom"]["rules"], 10);
  // Only kAnaphora is set, from the anaphora rule.
  EXPECT_EQ(facade_.flags, qor::DomainFacade::kAnaphora);
  // Rules keep their order inside a cluster: the first cluster's second rule is the layout's
  // second rule.
  EXPECT_EQ(facade_.clusters[0].second.rules[1]->id(), layout.rules[1].rule_key());
  EXPECT_EQ(facade_.clusters[0].second.cluster_id, 2);
  EXPECT_EQ(facade_.clusters.back().second.cluster_id, 65535);
}

TEST_F(LoadDomainTest, AGroupThatComesBackStartsANewCluster) {
  domfix::DomainLayout layout;
  // g1-a comes back after an ungrouped rule, so the third rule opens a new cluster instead of
  // joining the first.
  layout.rules = {rule({"entities"}, 1, "g1-a"), rule({"entities"}, 2),
                  rule({"entities"}, 3, "g1-a")};
  ASSERT_TRUE(load(layout));
  EXPECT_THAT(clusters(facade_),
              ElementsAre("entities|entities_entities_g1-a|1|1", "entities|entities|0|1",
                          "entities|entities_entities_g1-a|1|1|active",
                          "instances|instances|0|0|active",
                          "unknown_things|unknown_things|0|0|active"));
}

TEST_F(LoadDomainTest, FlagsAndNoCrlfConceptsFromTheInformation) {
  struct Case {
    char const* dom_info;
    bool anaphora_rules;
    std::uint64_t flags;
    std::vector<std::string> no_crlf;
  };
  // instances gives flag 1 and anaphora gives 2. no_crlf takes an array, a single string, or an
  // object's values. null, or information that is not an object, gives nothing.
  for (Case const& c : std::vector<Case>{
           {R"({"instances":true,"no_crlf":["Addr"]})", false, 1, {"Addr"}},
           {R"({"anaphora":true,"instances":false,"no_crlf":"Addr"})", false, 2, {"Addr"}},
           {R"({"no_crlf":{"a":"X","b":"Y"}})", false, 0, {"X", "Y"}},
           {R"({"no_crlf":null})", false, 0, {}},
           // Anaphora rules switch anaphora on whatever the information says.
           {R"({"anaphora":false})", true, 2, {}},
           {"[1,2]", false, 0, {}},
       }) {
    domfix::DomainLayout layout;
    layout.dom_info = c.dom_info;
    if (c.anaphora_rules) layout.rules = {rule({"anaphora"}, 1)};
    qor::DomainFacade facade("geo");
    domfix::write_domain(layout, d_.file("geo.dom"));
    ASSERT_TRUE(qor::load_domain(facade, {d_.path().string()}, "geo")) << c.dom_info;
    EXPECT_EQ(facade.flags, c.flags) << c.dom_info;
    EXPECT_EQ(std::vector<std::string>(facade.no_crlf_concepts.begin(), facade.no_crlf_concepts.end()),
              c.no_crlf)
        << c.dom_info;
  }
  // Rules of the cluster before anaphora do not switch it on.
  domfix::DomainLayout unknown;
  unknown.rules = {rule({"unknown_things"}, 1)};
  ASSERT_TRUE(load(unknown));
  EXPECT_EQ(facade_.flags, 0u);

  // Wrong JSON types make the load fail with the JSON library's type message.
  for (auto const& [dom_info, error] : std::vector<std::pair<std::string, std::string>>{
           {R"({"anaphora":"yes"})", "type must be boolean, but is string"},
           {R"({"instances":1})", "type must be boolean, but is number"},
           {R"({"no_crlf":[1]})", "type must be string, but is number"}}) {
    domfix::DomainLayout layout;
    layout.dom_info = dom_info;
    EXPECT_THAT(load_error(layout), ::testing::HasSubstr(error)) << dom_info;
  }
}

TEST_F(LoadDomainTest, ListedConceptsAreExported) {
  domfix::DomainLayout layout;
  layout.captures = qor::compiler::Id2Info{{"Person", {4}}};
  // An empty concepts list exports Sentence alone; Person, a capture name, is not exported.
  layout.dom_info = R"({"concepts":[]})";
  ASSERT_TRUE(load(layout));
  ASSERT_NE(facade_.exported_concepts, nullptr);
  EXPECT_THAT(std::vector<std::string>(facade_.exported_concepts->begin(),
                                       facade_.exported_concepts->end()),
              ElementsAre("Sentence"));
  // The information names the side file, the domain file name with _info appended.
  EXPECT_EQ((*facade_.info)["dom"]["dom_info_filename"], d_.file("geo.dom_info"));

  // Neither listed concepts nor capture names: nothing to export.
  qor::DomainFacade bare("bare");
  domfix::write_domain(domfix::DomainLayout(), d_.file("bare.dom"));
  ASSERT_TRUE(qor::load_domain(bare, {d_.path().string()}, "bare"));
  // With neither listed concepts nor capture names, exported_concepts stays null rather than
  // becoming an empty set.
  EXPECT_EQ(bare.exported_concepts, nullptr);
}

TEST_F(LoadDomainTest, OnlyTheLemmaLexiconOfItsSynonyms) {
  domfix::DomainLayout layout;
  // Lemma and stem entries both go to the stem stream, so only stem and literal lexicons load, and
  // stem answers with the lemma entry.
  layout.lexicons["lemma"] = {{"house", "FromLemma", "", {}}};
  layout.lexicons["stem"] = {{"house", "FromStem", "", {}}};
  layout.lexicons["literal"] = {{"House", "Literal", "", {}}};
  ASSERT_TRUE(load(layout));
  ASSERT_EQ(facade_.lexicons.size(), 2u);
  EXPECT_THAT(facade_.lexicons.at(qor::text_stream_type::stem)->up(std::string("house")),
              ElementsAre("FromLemma"));
  EXPECT_THAT(facade_.lexicons.at(qor::text_stream_type::literal)->up(std::string("House")),
              ElementsAre("Literal"));
  // The information counts each lexicon and the 3 entries in all.
  EXPECT_EQ((*facade_.info)["dom"]["lexicons"],
            json::parse(R"({"entries":3,"lemma":1,"literal":1,"stem":1})"));

  domfix::DomainLayout broken;
  // A lexicon_info row that is not valid JSON is refused with this message.
  broken.raw_rows["lexicon_info"] = "{";
  EXPECT_EQ(load_error(broken), "Invalid json lexicon info recorded");
  // Nested too deep for the domain information to be written out.
  broken.raw_rows["lexicon_info"] = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(load_error(broken), "Invalid json lexicon info recorded");
}

TEST_F(LoadDomainTest, TablesAndDefinitions) {
  domfix::DomainLayout layout;
  layout.concepts = qor::compiler::Id2Info{{"City", {4}}, {"$tmp", {2}}};
  // City's definition carries a scope pair naming entities, and a note.
  layout.raw_rows["uniq_concept_definitions"] =
      R"({"City":[["scope","entities"],["note","\"q\""]]})";
  ASSERT_TRUE(load(layout));
  // concept_ids and concept_names keep $tmp, unlike the exported and information lists.
  EXPECT_THAT(facade_.concept_ids, ElementsAre(Pair(2u, "$tmp"), Pair(4u, "City")));
  EXPECT_EQ(facade_.concept_names.at("$tmp"), 2u);
  ASSERT_EQ(facade_.concept_definitions.count("City"), 1u);
  EXPECT_EQ(facade_.concept_definitions.at("City").attributes.size(), 1u);  // scope taken out
  // The scope taken out of City's definition lists City under the entities namespace actions.
  EXPECT_THAT(facade_.namespace_actions.at("entities").concept_names, ElementsAre("City"));
}

// The builder's version and nothing else: no build, as a syntax check of
// the sources once left it. It loads as a domain without rules or concepts,
// while a file that lost only some of the tables a build writes is refused.
TEST_F(LoadDomainTest, AFileThatHoldsNoBuild) {
  domfix::DomainLayout no_build;
  // Drops every optional table and the side file, leaving only the version.
  no_build.concepts.reset();
  no_build.captures.reset();
  no_build.tokens.reset();
  no_build.definitions.reset();
  no_build.side_file = false;
  ASSERT_TRUE(load(no_build));
  // This loads as empty: no rules, no concepts, and an empty concepts array in the information.
  EXPECT_EQ(qor::count_rule(facade_), 0u);
  EXPECT_THAT(facade_.concept_ids, IsEmpty());
  EXPECT_EQ((*facade_.info)["dom"]["sdk_version"], "3.1.2");
  EXPECT_EQ((*facade_.info)["dom"]["concepts"], json::array());

  domfix::DomainLayout lost_tables = no_build;
  // Restoring only the concepts table makes a partial build, which is refused by naming
  // uniq_token_map.
  lost_tables.concepts.emplace();
  qor::DomainFacade other{"geo"};
  domfix::write_domain(lost_tables, d_.file("lost.dom"));
  EXPECT_EQ(error_of([&] { qor::load_domain(other, {d_.path().string()}, "lost"); }),
            "Corrupt Domain file, missing table \"uniq_token_map\"");
}

// The side file is read when the rules are first named, once for every
// thread that names them, and only while the domain file is the build
// loaded: once another build is there, its side file names other sources.
using LoadDomainThreadsTest = LoadDomainTest;

TEST_F(LoadDomainThreadsTest, OneReadOfTheSideFileForAllThreads) {
  domfix::DomainLayout layout;
  layout.rules = {rule({"grammar"}, 1)};
  // The rule's source file, which the side file records.
  layout.rules.front().file = "rules/held.zek";
  ASSERT_TRUE(load(layout));
  std::vector<qor::RuleSourceFiles const*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (auto& sources : seen) {
    // Eight threads ask at once, and each stores the address of the sources it got.
    threads.emplace_back([&] { sources = &facade_.rule_source_files(); });
  }
  for (auto& thread : threads) thread.join();
  // Every thread sees the same object, so the side file went into one place.
  for (auto const* sources : seen) EXPECT_EQ(sources, seen.front());
  EXPECT_THAT(seen.front()->files, Contains(Pair(::testing::_, "rules/held.zek")));

  // replaced loads the current build. The file is then rewritten with another source path, so its
  // version no longer matches replaced's build_version.
  qor::DomainFacade replaced{"geo"};
  ASSERT_TRUE(qor::load_domain(replaced, {d_.path().string()}, "geo"));
  layout.rules.front().file = "rules/next.zek";
  domfix::write_domain(layout, d_.file("geo.dom"));
  ASSERT_NE(qor::file_version(d_.file("geo.dom")), replaced.build_version());
  // With the versions apart, rule_source_files gives no files instead of reading the new side
  // file.
  EXPECT_THAT(replaced.rule_source_files().files, IsEmpty());
}

TEST_F(LoadDomainTest, FailuresOfTheFile) {
  domfix::DomainLayout no_version;
  // The version row is dropped, and one rule makes the rest of the file look like a build.
  no_version.sdk_version.reset();
  no_version.rules = {rule({"grammar"}, 1)};
  EXPECT_EQ(load_error(no_version),
            "Corrupt Domain file, Could not find version nr. \"" + d_.file("geo.dom") + "\"");
  // Refused before its clusters are read: the concept names, which the
  // loader reads first, come from domain files only.
  EXPECT_EQ(qor::count_rule(facade_), 0u);

  // A name not found in the folder is refused with the name in the message.
  EXPECT_EQ(error_of([&] { qor::load_domain(facade_, {d_.path().string()}, "nosuch"); }),
            "Domain file not found. nosuch");

  // The busy mark of a build that died while it wrote the file.
  domfix::DomainLayout unfinished;
  unfinished.rules = {rule({"grammar"}, 1)};
  // A _BUSY_ row left in the file marks it as an unfinished build.
  unfinished.raw_rows["_BUSY_"] = "{}";
  EXPECT_EQ(load_error(unfinished),
            "Unfinished domain file, its build did not complete: \"" + d_.file("geo.dom") + "\"");
}

TEST_F(LoadDomainTest, ASourceFolderIsBuiltFirst) {
  fs::path const source = tmp_.path() / "source";
  fs::create_directories(source);
  // An unterminated rule, which the compiler refuses.
  std::ofstream((source / "main.zek").string()) << "rule: { <\"a\" ;\n";
  // A program without the compiler's archive cannot build, and says so.
  qor::set_domain_compiler(nullptr);
  EXPECT_EQ(error_of([&] { qor::load_domain(facade_, {d_.path().string()}, source.string()); }),
            "Cannot build the domain from its sources: no domain compiler is registered");
  EXPECT_FALSE(fs::exists(source / "domain.dom"));
  qor::compiler::register_domain_compiler();
  std::string const failed =
      error_of([&] { qor::load_domain(facade_, {d_.path().string()}, source.string()); });
  // rfind from position 0 checks that the message starts with the prefix. The compiler's own error
  // follows and names main.zek.
  EXPECT_EQ(failed.rfind("Cannot build domain:" + source.string() + ":\n", 0), 0u) << failed;
  EXPECT_NE(failed.find("main.zek"), std::string::npos) << failed;
  // An empty folder list fails the build with "no resource folder".
  EXPECT_EQ(error_of([&] { qor::load_domain(facade_, {}, source.string()); }),
            "Cannot build domain:" + source.string() + ":\nno resource folder");

  // A valid rule. The build writes domain.dom inside the source folder and loads it.
  std::ofstream((source / "main.zek").string()) << "rule: { <\"a\"> } = Aa;\n";
  EXPECT_TRUE(qor::load_domain(facade_, {d_.path().string()}, source.string()));
  EXPECT_TRUE(fs::exists(source / "domain.dom"));

  std::string message = "unchanged";
  // check_domain_file returns non-zero for a domains entry that names no folder or config file,
  // and overwrites message.
  EXPECT_NE(qor::check_domain_file(R"({"domains":"x"})", message), 0);
  EXPECT_EQ(message, "app:Domain directory or config file [x] does not exists\n");
}

TEST_F(LoadDomainTest, DomainFileNamesForTheApi) {
  zentak_test::ScopedEnv root("ZENTAK_ROOT", tmp_.path().c_str());
  zentak_test::ScopedEnv dapset("ZENTAK_DAPSET", nullptr);
  // With ZENTAK_DAPSET unset, a bare name only gets .dom appended, even once a geo domain exists
  // in the folder.
  EXPECT_EQ(qor::get_domain_filename("geo"), "geo.dom");
  d_.add("geo", "");
  EXPECT_EQ(qor::get_domain_filename("geo"), "geo.dom");
  {
    zentak_test::ScopedEnv in_folder("ZENTAK_DAPSET", d_.path().c_str());
    // With ZENTAK_DAPSET naming the folder, a name with or without .dom resolves to the file
    // there.
    EXPECT_EQ(qor::get_domain_filename("geo"), d_.file("geo.dom"));
    EXPECT_EQ(qor::get_domain_filename("geo.dom"), d_.file("geo.dom"));
  }
  // A full path without an extension gains .dom, while a folder path comes back unchanged.
  EXPECT_EQ(qor::get_domain_filename(d_.file("geo").c_str()), d_.file("geo.dom"));
  EXPECT_EQ(qor::get_domain_filename(d_.path().c_str()), d_.path().string());
}

}  // namespace
