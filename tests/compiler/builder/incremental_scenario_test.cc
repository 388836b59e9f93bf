// Four incremental builds of one two-source domain, each compared with a
// fresh full build of the same sources: the incremental road must end where
// the full one does, in the rows the runtime reads and in what the domain
// finds in a document.

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fst/vector-fst.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "afst/fsm_store.h"
#include "afst/store.h"
#include "compiler/builder/build_domain.h"
#include "foundation/logging.h"
#include "support/domain_findings.h"
#include "support/encoder_paths.h"
#include "support/log_capture.h"
#include "support/network_paths.h"
#include "support/store_rows.h"
#include "support/tiny_dapset.h"
#include "zentak/api.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr char kDocument[] = "John walks the dog in New York.";

std::string const kSourceA =
    "rule: { <\"the\"> } = Aa;\n"
    "lexicon: { New York } = City;\n"
    "on City : { attributes = @( kind=\"city\" ) };\n"
    "chain [\n"
    "  rule: { <\"in\"> } = Cin;\n"
    "]\n";
std::string const kSourceB =
    "lexicon:(input=\"stem\"){ walk } = Move;\n"
    "rule: { Move <\"the\"> } = Bb;\n";

// The rule key with the chain part "$GRUUID:<group>-<counter>_" reduced to
// "$GRUUID:_": group ids are drawn at random and counters per process.
std::string masked_rule_key(std::string const& key) {
  std::string::size_type const at = key.find("$GRUUID:");
  if (at == std::string::npos) return key;
  std::string::size_type const end = key.find('_', at + 8);
  if (end == std::string::npos) return key;
  return key.substr(0, at + 8) + key.substr(end);
}

class IncrementalScenarioTest : public ::testing::Test {
 protected:
  // What two builds of the same sources must agree on. The id tables may
  // differ: an incremental build keeps the ids of keys that left.
  std::map<std::string, std::string> summary(std::string const& path) {
    std::map<std::string, std::string> kept;
    std::vector<std::string> lexicons;
    for (auto const& row : zentak_test::store_rows(path)) {
      if (row.key == "_BUSY_") {
        ADD_FAILURE() << path << " is still busy";
      } else if (row.key.rfind("rule_", 0) == 0 || row.key.rfind("bitset_", 0) == 0) {
        kept[masked_rule_key(row.key)] = "";
      } else if (row.key.rfind("entities_", 0) == 0) {
        lexicons.push_back(row.key);
      } else if (row.key == "uniq_concept_definitions" || row.key == "lexicon_info") {
        kept[row.key] = row.data;
      }
    }
    auto const db = qor::afst::serialization::open_shared_db_read(path);
    for (std::string const& key : lexicons) {
      auto const network = qor::afst::serialization::get_fsm(db, key);
      std::string& paths = kept[key];
      if (network == nullptr) {
        ADD_FAILURE() << path << ": " << key << " is no network";
        continue;
      }
      for (std::string const& one : zentak_test::transductions(*network)) paths += one + "\n";
    }
    return kept;
  }

  // The token and concept ids of the domain file at `path`, as
  // "<table> <key>" to id.
  static std::map<std::string, std::uint64_t> ids(std::string const& path) {
    std::map<std::string, std::uint64_t> found;
    for (auto const& row : zentak_test::store_rows(path)) {
      if (row.key != "uniq_token_map" && row.key != "uniq_concept_map") continue;
      json const table = json::parse(row.data);
      for (auto const& item : table.items()) {
        found[row.key + " " + item.key()] = item.value().get<std::uint64_t>();
      }
    }
    return found;
  }

  // Every id of `before` is still the target's: the rules kept from an
  // earlier build carry them.
  void expect_ids_kept(std::map<std::string, std::uint64_t> const& before) {
    std::map<std::string, std::uint64_t> const after = ids(target_);
    EXPECT_FALSE(before.empty());
    for (auto const& [key, id] : before) {
      auto const found = after.find(key);
      EXPECT_TRUE(found != after.end() && found->second == id) << key;
    }
  }

  // The concepts that the domain `name` of the installation finds in
  // `document`, one record each in text form.
  std::multiset<std::string> concepts(std::string const& name,
                                      std::string const& document = kDocument) {
    return zentak_test::concepts_found(tiny_.root().string(), name, document);
  }

  json build(std::vector<std::string> const& sources, std::string const& target, bool force) {
    std::string list;
    for (std::string const& source : sources) list += (list.empty() ? "" : ",") + source;
    json options{{"input_files", list}, {"output_file", target}};
    if (force) options["force"] = "true";
    return json::parse(qor::compiler::build_domain(options.dump()));
  }

  // Builds `sources` into target_, the road the target's state chooses.
  void build_target(std::vector<std::string> const& sources) {
    json const result = build(sources, target_, false);
    EXPECT_EQ(result["return"], true) << result;
  }

  // Compares target_ with a fresh full build of `sources`; the concepts the
  // target finds.
  std::multiset<std::string> expect_as_full(std::vector<std::string> const& sources) {
    json const full = build(sources, fresh_, true);
    EXPECT_EQ(full["return"], true) << full;
    EXPECT_EQ(summary(target_), summary(fresh_));
    std::multiset<std::string> const found = concepts("incremental");
    EXPECT_EQ(found, concepts("fresh"));
    return found;
  }

  // Sets the time stamp of `path` to `offset` from the target's.
  void stamp(std::string const& path, std::chrono::seconds offset) {
    fs::last_write_time(path, fs::last_write_time(target_) + offset);
  }

  std::string source(std::string const& name, std::string const& text) {
    std::string const path = (tiny_.tmp() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Sets both times of `path` to `seconds` since the epoch.
  static void set_time(std::string const& path, std::int64_t seconds) {
    timespec const times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  }

  // Waits until the file system stamps a change later than the change time
  // of `path`: where its clock is coarser than a build, a write just after
  // the build could keep the change time that the build saw.
  static void wait_for_a_later_change_time(std::string const& path) {
    struct stat seen {};
    ASSERT_EQ(::stat(path.c_str(), &seen), 0);
    std::string const probe = path + ".probe";
    for (struct stat now {};;) {
      std::ofstream(probe) << 'x';
      ASSERT_EQ(::stat(probe.c_str(), &now), 0);
      if (std::pair(now.st_ctim.tv_sec, now.st_ctim.tv_nsec) >
          std::pair(seen.st_ctim.tv_sec, seen.st_ctim.tv_nsec)) {
        break;
      }
    }
    fs::remove(probe);
  }

  // How many sources the walk `tag` ("Compiling": those changed since the
  // last build; "Parse": all of them again, after a lexicon change) parsed.
  static long parsed(zentak_test::LogCapture const& log, std::string const& tag,
                     std::string const& path) {
    return log.count(qor::wlog::kTrace, tag + " ok: [" + fs::canonical(path).string() + "]");
  }

  // The concept names the domain file at `path` exports.
  static json exported(std::string const& path) {
    std::string const names = zentak_test::exported_concepts(path);
    json const parsed = json::parse(names, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << names;
    return parsed;
  }

  // Compiles top.zek, holding `before`, into top.dom over the dependency
  // dep.dom (its lexicon gives "Animal"); then edits it to `after` and
  // compiles it again, incrementally, and in full into topfull.dom.
  void compile_edit_over_dependency(std::string const& before, std::string const& after) {
    for (char const* name : {"top.dom", "top.dom_inc", "topfull.dom", "topfull.dom_inc"}) {
      fs::remove(tiny_.file(name));
    }
    std::string const dep = source("dep.zek", "lexicon:{ dog } = Animal;\n");
    ASSERT_EQ(build({dep}, tiny_.file("dep.dom"), true)["return"], true);
    for (char const* name : {"top.dom_info", "topfull.dom_info"}) {
      std::ofstream(tiny_.file(name)) << R"({"dependencies": ["dep"]})";
    }
    std::string const top = source("top.zek", before);
    target_ = tiny_.file("top.dom");
    build_target({top});
    source("top.zek", after);
    stamp(top, std::chrono::seconds(1));
    {
      zentak_test::LogCapture log(qor::wlog::kCompiler);
      build_target({top});
      ASSERT_EQ(parsed(log, "Compiling", top), 1) << "no incremental compile";
    }
    ASSERT_EQ(build({top}, tiny_.file("topfull.dom"), true)["return"], true);
  }

  zentak_test::TinyDapset const tiny_;
  std::string target_ = tiny_.file("incremental.dom");
  std::string const fresh_ = tiny_.file("fresh.dom");
};

TEST_F(IncrementalScenarioTest, EditsAndRemovalEndAsAFullBuild) {
  std::string const a = source("a.zek", kSourceA);
  std::string const b = source("b.zek", kSourceB);
  build_target({a, b});
  std::multiset<std::string> found = expect_as_full({a, b});
  EXPECT_EQ(found.count(R"([2,11,14,"Aa",{}])"), 1u) << ::testing::PrintToString(found);
  EXPECT_EQ(found.count(R"([2,5,10,"Move",{}])"), 1u) << ::testing::PrintToString(found);

  // A rule of A changes: only A is parsed.
  std::map<std::string, std::uint64_t> kept = ids(target_);
  source("a.zek", "rule: { <\"the\"> <\"dog\"> } = Aa;" + kSourceA.substr(kSourceA.find('\n')));
  stamp(a, std::chrono::seconds(1));
  {
    zentak_test::LogCapture log(qor::wlog::kCompiler);
    build_target({a, b});
    EXPECT_EQ(parsed(log, "Compiling", a), 1);
    EXPECT_EQ(parsed(log, "Compiling", b), 0);
    EXPECT_EQ(parsed(log, "Parse", b), 0);
  }
  expect_ids_kept(kept);
  found = expect_as_full({a, b});
  EXPECT_EQ(found.count(R"([2,11,18,"Aa",{}])"), 1u) << ::testing::PrintToString(found);

  // A stem entry of B changes: every source is parsed again.
  kept = ids(target_);
  source("b.zek",
         "lexicon:(input=\"stem\"){ walk, dog } = Move;" + kSourceB.substr(kSourceB.find('\n')));
  stamp(b, std::chrono::seconds(1));
  {
    zentak_test::LogCapture log(qor::wlog::kCompiler);
    build_target({a, b});
    EXPECT_EQ(parsed(log, "Compiling", a), 0);
    EXPECT_EQ(parsed(log, "Parse", a), 1);
    EXPECT_EQ(parsed(log, "Parse", b), 1);
  }
  expect_ids_kept(kept);
  found = expect_as_full({a, b});
  EXPECT_EQ(found.count(R"([2,15,18,"Move",{}])"), 1u) << ::testing::PrintToString(found);

  // A leaves the domain: its rules, lexicon and definitions go.
  fs::remove(a);
  stamp(b, -std::chrono::hours(1));
  build_target({b});
  found = expect_as_full({b});
  for (std::string const& record : found) {
    EXPECT_EQ(record.find("\"Aa\""), std::string::npos) << record;
    EXPECT_EQ(record.find("\"City\""), std::string::npos) << record;
  }
  EXPECT_EQ(found.count(R"([2,5,10,"Move",{}])"), 1u) << ::testing::PrintToString(found);
}

// Edits whose effect reaches beyond the edited source: each second build
// must still end as a full one.
TEST_F(IncrementalScenarioTest, EditsReachingOtherSourcesEndAsAFullBuild) {
  struct Case {
    char const* name;
    std::string a0, b0, a1, b1;  // the sources, then the edits (empty: none)
  } const cases[] = {
      // A variable of A, used by B, changes; B's text and time stay.
      {"define", "define: word = <\"the\">;\n" + kSourceA,
       "rule: { ${word} <\"in\"> } = Dd;\n" + kSourceB, "define: word = <\"dog\">;\n" + kSourceA,
       ""},
      {"definition removed", kSourceA, kSourceB,
       "rule: { <\"the\"> } = Aa;\nlexicon: { New York } = City;\n", ""},
      {"lexicon moved", kSourceA, kSourceB, "rule: { <\"the\"> } = Aa;\n",
       "lexicon: { New York } = City;\n" + kSourceB},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(target_);
    fs::remove(target_ + "_inc");
    std::string const a = source("a.zek", c.a0);
    std::string const b = source("b.zek", c.b0);
    build_target({a, b});
    for (auto const& [path, edit] : {std::pair(a, c.a1), std::pair(b, c.b1)}) {
      if (edit.empty()) continue;
      source(fs::path(path).filename().string(), edit);
      stamp(path, std::chrono::seconds(1));
    }
    build_target({a, b});
    expect_as_full({a, b});
  }
}

// Copies that keep times write into the existing file and set its old time
// back (cp -p): the inode, the modification time and, here, the size stay.
TEST_F(IncrementalScenarioTest, ASourceCopiedInPlaceEndsAsAFullBuild) {
  constexpr std::int64_t kJune2025 = 1748772000;  // 2025-06-01 10:00:00 UTC
  std::string const a = source("a.zek", "lexicon:{ dog } = Pet;\n");
  fs::create_directories(tiny_.tmp() / "other");
  std::string const other = source("other/a.zek", "lexicon:{ dog } = Cat;\n");
  set_time(a, kJune2025);
  set_time(other, kJune2025);
  build_target({a});
  std::multiset<std::string> found = expect_as_full({a});
  EXPECT_EQ(found.count(R"([2,15,18,"Pet",{}])"), 1u) << ::testing::PrintToString(found);

  wait_for_a_later_change_time(a);
  std::ofstream(a, std::ios::binary | std::ios::trunc) << "lexicon:{ dog } = Cat;\n";
  set_time(a, kJune2025);
  build_target({a});
  found = expect_as_full({a});
  EXPECT_EQ(found.count(R"([2,15,18,"Cat",{}])"), 1u) << ::testing::PrintToString(found);
}

// A side file that records no versions (of an earlier build, or whose row
// is gone) leaves the sources to their times. The build that records them
// again must not record a source that it skipped by its time: a
// replacement with an old time would never be parsed.
TEST_F(IncrementalScenarioTest, ASourceSkippedByItsTimeIsLeftUnrecorded) {
  constexpr std::int64_t kJanuary2026 = 1767225600;  // 2026-01-01 00:00:00 UTC
  std::string const a = source("a.zek", "lexicon:{ dog } = Animal;\n");
  std::string const b = source("b.zek", "lexicon:{ the } = Art;\n");
  set_time(a, kJanuary2026);
  set_time(b, kJanuary2026);
  build_target({a, b});
  ASSERT_TRUE(qor::afst::serialization::delete_binary_data(
      qor::afst::serialization::open_file(target_ + "_inc").get(), "uniq_source_versions"));

  std::string const replacement = source("a.new", "lexicon:{ walked } = Moved;\n");
  set_time(replacement, kJanuary2026);
  fs::rename(replacement, a);
  {
    // As documented: without recorded versions, the older time decides.
    zentak_test::LogCapture log(qor::wlog::kCompiler);
    build_target({a, b});
    EXPECT_EQ(parsed(log, "Compiling", a), 0);
  }
  fs::last_write_time(b, fs::file_time_type::clock::now());
  build_target({a, b});
  build_target({a, b});
  std::multiset<std::string> const found = expect_as_full({a, b});
  for (std::string const& record : found) {
    EXPECT_EQ(record.find("\"Animal\""), std::string::npos) << record;
  }
}

// A build over a side file whose versions row is gone parses only the
// sources that are newer than the domain file: here none. It still records
// what it vouches for, none of the sources it skipped by their time, so the
// next build parses them all, a rewrite in place that keeps the size and
// the time included. A row that cannot be read vouches for no source: that
// build parses them all and records them.
TEST_F(IncrementalScenarioTest, AVersionsRowThatIsGoneIsRecordedAgain) {
  constexpr std::int64_t kJanuary2026 = 1767225600;  // 2026-01-01 00:00:00 UTC
  struct Case {
    char const* name;
    void (*spoil)(sqlite3* side);
    bool parses_all;  // the build after it
  } const cases[] = {
      {"gone",
       [](sqlite3* side) {
         ASSERT_TRUE(qor::afst::serialization::delete_binary_data(side, "uniq_source_versions"));
       },
       false},
      {"unreadable",
       [](sqlite3* side) {
         qor::afst::serialization::store_binary_data(side, "uniq_source_versions", "", "[", 1);
       },
       true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(target_);
    fs::remove(target_ + "_inc");
    std::string const a = source("a.zek", "lexicon:{ dog } = Pet;\n");
    std::string const b = source("b.zek", "lexicon:{ the } = Art;\n");
    set_time(a, kJanuary2026);
    set_time(b, kJanuary2026);
    build_target({a, b});
    c.spoil(qor::afst::serialization::open_file(target_ + "_inc").get());
    // The sources the versions row records; none without an object there.
    auto const recorded = [&]() -> std::optional<std::set<std::string>> {
      auto const side = qor::afst::serialization::open_shared_db_read(target_ + "_inc");
      std::vector<char> const row =
          qor::afst::serialization::get_binary_data(side.get(), "uniq_source_versions").second;
      json const table = json::parse(row.begin(), row.end(), nullptr, false);
      if (!table.is_object()) return std::nullopt;
      std::set<std::string> paths;
      for (auto const& item : table.items()) paths.insert(item.key());
      return paths;
    };
    std::set<std::string> const both{fs::canonical(a).string(), fs::canonical(b).string()};
    {
      zentak_test::LogCapture log(qor::wlog::kCompiler);
      build_target({a, b});
      EXPECT_EQ(parsed(log, "Compiling", a), c.parses_all ? 1 : 0);
    }
    EXPECT_EQ(recorded(), c.parses_all ? both : std::set<std::string>());

    wait_for_a_later_change_time(a);
    std::ofstream(a, std::ios::binary | std::ios::trunc) << "lexicon:{ dog } = Cat;\n";
    set_time(a, kJanuary2026);
    {
      zentak_test::LogCapture log(qor::wlog::kCompiler);
      build_target({a, b});
      EXPECT_EQ(parsed(log, "Compiling", a), 1);
    }
    EXPECT_EQ(recorded(), both);
    std::multiset<std::string> const found = expect_as_full({a, b});
    EXPECT_EQ(found.count(R"([2,15,18,"Cat",{}])"), 1u) << ::testing::PrintToString(found);
  }
}

// An edit that takes a concept out of a source: the incremental domain must
// neither find nor export it any more, as a full build of the same sources
// does not. "Animal" stays referenced by the rule that remains, and comes
// from the dependency's lexicon.
TEST_F(IncrementalScenarioTest, RemovedConceptsLeaveTheDomain) {
  struct Case {
    char const* name;
    std::string before, after;
    std::vector<std::string> exported;  // by top.dom after the edit
  } const cases[] = {
      {"rule removed", "rule:{ <\"cat\"> } = Animal;\nrule:{ Animal <\"walked\"> } = Walk;\n",
       "rule:{ Animal <\"walked\"> } = Walk;\n", {"Walk"}},
      {"lexicon removed", "lexicon:{ cat } = Animal;\nrule:{ Animal <\"walked\"> } = Walk;\n",
       "rule:{ Animal <\"walked\"> } = Walk;\n", {"Walk"}},
      {"concept renamed", "lexicon:{ cat } = Pet;\nrule:{ Animal <\"walked\"> } = Walk;\n",
       "lexicon:{ cat } = Cat;\nrule:{ Animal <\"walked\"> } = Walk;\n", {"Cat", "Walk"}},
      {"on statement removed",
       "on Pet : { attributes = @( kind=\"x\" ) };\nrule:{ Animal <\"walked\"> } = Walk;\n",
       "rule:{ Animal <\"walked\"> } = Walk;\n", {"Walk"}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    compile_edit_over_dependency(c.before, c.after);
    if (HasFatalFailure()) return;
    EXPECT_EQ(exported(tiny_.file("top.dom")), json(c.exported));
    EXPECT_EQ(exported(tiny_.file("top.dom")), exported(tiny_.file("topfull.dom")));
    std::multiset<std::string> const found = concepts("top", "the dog walked");
    EXPECT_EQ(found, concepts("topfull", "the dog walked"));
    EXPECT_EQ(found,
              (std::multiset<std::string>{R"([2,0,14,"Sentence",{}])", R"([2,4,14,"Walk",{}])"}));
  }
}

// A rule with a literal of its own, added and removed again and again,
// leaves nothing behind: the domain file's rows are those of a full build,
// as large, and the encoder knows the same token paths.
TEST_F(IncrementalScenarioTest, ARuleAddedAndRemovedLeavesNoTrace) {
  std::string const base = "rule:{ <\"the\"> } = Aa;\nlexicon:{ dog } = Pet;\n";
  std::string const a = source("a.zek", base);
  build_target({a});
  for (int round = 0; round < 10; ++round) {
    std::string const added = "rule:{ <\"word" + std::to_string(round) + "\"> } = Tmp;\n";
    for (std::string const& text : {base + added, base}) {
      source("a.zek", text);
      stamp(a, std::chrono::seconds(1));
      build_target({a});
    }
  }
  ASSERT_EQ(build({a}, fresh_, true)["return"], true);
  std::map<std::string, std::size_t> sizes;
  for (auto const& row : zentak_test::store_rows(fresh_)) sizes[row.key] = row.data.size();
  std::map<std::string, std::size_t> incremental;
  for (auto const& row : zentak_test::store_rows(target_)) incremental[row.key] = row.data.size();
  EXPECT_EQ(incremental, sizes);
  EXPECT_EQ(zentak_test::encoder_paths(target_), zentak_test::encoder_paths(fresh_));
  EXPECT_EQ(concepts("incremental"), concepts("fresh"));
}

}  // namespace
