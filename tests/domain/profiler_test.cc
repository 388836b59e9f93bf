/*
 * Checks how the profiler places rule ids and timed keys under source files and reports them as
 * JSON under profile.rules.files and profile.matches. The fixture points NamedDomain at a geo.dom
 * that never exists in a temp folder and registers one IdRule carrying kRuleId. write_side_file
 * writes the id-to-filename map into the side file geo.dom_inc and then loads the domain. init has
 * to come after that load to turn the file id 0_geo.zek into rules/geo.zek. Timing goes through
 * start, stop and clear, and concepts are counted through hit.
 */
#include "domain/profiler.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "afst/store.h"
#include "domain/domain_facade.h"
#include "domain/rule_source_files.h"
#include "format/domain_file_keys.h"
#include "format/id_tables.h"
#include "format/table_rows.h"
#include "foundation/file_version.h"
#include "matching/rule_cluster.h"
#include "matching/rule_interface.h"
#include "support/domfix/doc_builder.h"
#include "support/temp_dir.h"

namespace {

constexpr char kRuleId[] = "rule_grammar_$VOZ:0_geo.zek__l012_rule:City{lNewllYorkl}";

// A domain file that is not there, whose side file may be.
class NamedDomain : public qor::DomainInterface {
 public:
  // The one path serves as both the SQLite file name and the domain name; the side file's path is
  // derived from it.
  explicit NamedDomain(std::string file) : file_(std::move(file)) {}
  std::string const& get_sqlite_filename() const override { return file_; }
  std::string const& name() const override { return file_; }
  qor::RuleSourceFiles const& rule_source_files() const override { return sources_; }

  // Reads the side file as a load does.
  void load() { sources_ = qor::read_rule_source_files(file_, qor::file_version(file_)); }

 private:
  std::string file_;
  // Stays default-constructed until load runs; every test calls load, directly or through
  // write_side_file, before init.
  qor::RuleSourceFiles sources_;
};

// Only the id matters to the profiler's init; matching members answer with false, null or an empty
// attribute.
class IdRule : public qor::RuleInterface {
 public:
  explicit IdRule(std::string id) : id_(std::move(id)) {}
  std::string const& id() const override { return id_; }
  std::string const& attribute(std::string const&) const override { return empty_; }
  bool is_candidate(qor::Sentence const*) const override { return false; }
  std::shared_ptr<qor::matcher::MatcherInterface> get_matcher() override { return nullptr; }
  std::shared_ptr<qor::afst::AFst> bitset_fsm() const override { return nullptr; }

 private:
  std::string id_;
  std::string empty_;
};

// Throws nlohmann's parse_error if the report is not JSON, so a malformed report fails the test
// loudly.
nlohmann::json files_of(qor::profiler::Profiler const& profiler) {
  return nlohmann::json::parse(profiler.report())["profile"]["rules"]["files"];
}

class ProfilerTest : public ::testing::Test {
 protected:
  // Without a registered rule, init would have no rule location to list.
  ProfilerTest() { collection_.rules.push_back(std::make_shared<IdRule>(kRuleId)); }

  void write_side_file() {
    // The side file sits beside geo.dom under the same name plus _inc.
    auto const db = qor::afst::serialization::open_file(dir_.path() / "geo.dom_inc");
    qor::afst::serialization::create_cbf_table(db.get());
    qor::compiler::StringStringMap const names{{"0_geo.zek", "rules/geo.zek"}};
    qor::afst::serialization::store_object(
        db.get(), qor::compiler::domain_file::kUniqId2FilenameMap, names, "");
    // Must follow store_object: load reads the map once, so a map written later would not be seen.
    domain_.load();
  }

  zentak_test::TempDir dir_;
  NamedDomain domain_{(dir_.path() / "geo.dom").string()};
  qor::RuleCollectionBase collection_{"geo", "geo", qor::kPlainCollection};
  qor::profiler::Profiler profiler_;
};

TEST_F(ProfilerTest, RegisteredRuleUnderItsSourceFile) {
  write_side_file();
  profiler_.init(&domain_, collection_);
  EXPECT_EQ(files_of(profiler_).dump(),
            R"({"rules/geo.zek":{"locations":[{"hits":{},"line":12,"nanosec":0.0,"triggered":0}]}})");
}

// Loading and initialising without a side file must not create geo.dom_inc or anything else in the
// folder.
TEST_F(ProfilerTest, WithoutSideFileKeepsFileIdAndCreatesNothing) {
  domain_.load();
  profiler_.init(&domain_, collection_);
  EXPECT_TRUE(files_of(profiler_).contains("0_geo.zek"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "geo.dom_inc"));
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

// A side file that holds no database names no file, as none would.
TEST_F(ProfilerTest, UnreadableSideFileKeepsFileIds) {
  // 600 bytes of 'x' are no SQLite database, so reading the map fails and the raw file id
  // 0_geo.zek is kept.
  std::ofstream(dir_.path() / "geo.dom_inc", std::ios::binary) << std::string(600, 'x');
  domain_.load();
  profiler_.init(&domain_, collection_);
  EXPECT_TRUE(files_of(profiler_).contains("0_geo.zek"));
}

TEST_F(ProfilerTest, TimedKeysCountTriggersAndTiesGoByKey) {
  for (int i = 0; i < 2; ++i) {
    profiler_.start("lexicon:cities");
    profiler_.stop("lexicon:cities");
  }
  // A stop without a matching start records nothing.
  profiler_.stop("never started");
  profiler_.start("b");
  profiler_.start("a");
  // clear drops every entry, finished or still running, so lexicon:cities is gone afterwards.
  profiler_.clear();
  profiler_.start("b");
  profiler_.start("a");
  nlohmann::json const files = files_of(profiler_);
  EXPECT_FALSE(files.contains("lexicon:cities"));  // cleared
  EXPECT_FALSE(files.contains("never started"));
  // A start alone counts a trigger: "a" was never stopped but shows triggered 1.
  EXPECT_EQ(files["a"]["locations"][0]["triggered"], 1);
  // Equal (zero) times: byte order of the keys.
  std::string const report = profiler_.report();
  // Both keys have zero time, so the order falls to the byte order of the keys, which puts "a"
  // before "b".
  EXPECT_LT(report.find(R"("a":)"), report.find(R"("b":)"));

  qor::profiler::Profiler fresh;
  for (int i = 0; i < 2; ++i) {
    fresh.start("lexicon:cities");
    fresh.stop("lexicon:cities");
  }
  nlohmann::json const lexicon = files_of(fresh)["lexicon:cities"]["locations"];
  ASSERT_EQ(lexicon.size(), 1u);
  EXPECT_EQ(lexicon[0]["line"], 0);
  EXPECT_EQ(lexicon[0]["triggered"], 2);
  EXPECT_GE(lexicon[0]["nanosec"].get<double>(), 0.0);
}

TEST_F(ProfilerTest, ParsesRuleIdsAndLocations) {
  write_side_file();
  profiler_.init(&domain_, collection_);
  auto const parsed = profiler_.parse_rule_id(kRuleId);
  EXPECT_EQ(parsed.file, "rules/geo.zek");
  EXPECT_EQ(parsed.line, 12);
  EXPECT_EQ(parsed.rest, "rule:City{lNewllYorkl}");
  auto const place = profiler_.resolve_filename("0_geo.zek:7");
  EXPECT_EQ(place.file, "rules/geo.zek");
  EXPECT_EQ(place.line, 7);
  // An unknown file id is not split at the colon: the whole text comes back as the file.
  EXPECT_EQ(profiler_.resolve_filename("other.zek:7").file, "other.zek:7");
}

TEST_F(ProfilerTest, ReadOnlyFolderWithoutSideFileStaysUnchanged) {
  // With write access removed, a load that tried to create the side file would throw or leave it
  // behind; both calls must do neither.
  std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_read |
                                                std::filesystem::perms::owner_exec);
  EXPECT_NO_THROW(domain_.load());
  EXPECT_NO_THROW(profiler_.init(&domain_, collection_));
  // Access is restored before the check, so the folder can be inspected and removed whether or not
  // the calls threw.
  std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(ProfilerTest, OneTextFromSeveralRulesIsListedUnderMatches) {
  write_side_file();
  profiler_.init(&domain_, collection_);
  domfix::DocBuilder doc("New York and Paris");
  qor::Concept* twice = doc.concept("City", 0, 1);
  twice->attributes.attributes.add("_rule", "0_geo.zek:7");
  twice->attributes.attributes.add("_rule", "0_geo.zek:3");
  qor::Concept* once = doc.concept("City", 3, 3);
  once->attributes.attributes.add("_rule", "0_geo.zek:9");
  profiler_.hit(kRuleId, twice);
  profiler_.hit(kRuleId, once);

  nlohmann::json const report = nlohmann::json::parse(profiler_.report())["profile"];
  EXPECT_EQ(report["matches"]["concept"].dump(),
            R"({"City":{"New York":{"rules":[{"file":"rules/geo.zek","line":3},)"
            R"({"file":"rules/geo.zek","line":7}]}}})");
  // Both hit calls land on kRuleId's location and count under the concept name: cnt 2.
  EXPECT_EQ(report["rules"]["files"]["rules/geo.zek"]["locations"][0]["hits"].dump(),
            R"({"City":{"cnt":2}})");

  // Intermediate concepts count nowhere.
  std::string const before = profiler_.report();
  // Concepts named with a leading $ count neither as hits nor as matches, even for a rule id that
  // was never registered, so the report stays byte-identical.
  qor::Concept* temporary = doc.concept("$tmp", 0, 1);
  temporary->attributes.attributes.add("_rule", "0_geo.zek:5");
  profiler_.hit(kRuleId, temporary);
  profiler_.hit("rule_other_$VOZ:0_geo.zek__l005_rule:x", temporary);
  EXPECT_EQ(profiler_.report(), before);
}

}  // namespace
