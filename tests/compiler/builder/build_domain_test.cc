/*
 * Tests the domain compiler through build_domain, which takes JSON options and answers with JSON
 * holding "return" and a "sink" of diagnostics keyed by source path or "app". Helpers read the
 * written domain file's rows, count its rule_ keys, compare raw bytes and shift modification times
 * to steer the incremental decisions the side file `_inc` supports. The tests cover request and
 * source errors, which sources a build reads, when an incremental build rebuilds or skips work
 * (times, recorded source versions, lexicon hashes), forced, base64 and parse-only builds,
 * ignore-code masks, and builds from several threads. Each test works in its own TempDir.
 */
#include "compiler/builder/build_domain.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "afst/store.h"
#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/diagnostics.h"
#include "compiler/frontend/grammar_context.h"
#include "foundation/base64.h"
#include "foundation/logging.h"
#include "foundation/options.h"
#include "support/log_capture.h"
#include "support/store_rows.h"
#include "support/temp_dir.h"

namespace {

namespace compiler = qor::compiler;
namespace fs = std::filesystem;
using nlohmann::json;
using zentak_test::TempDir;

// Serializes the options, runs the compiler and parses its reply, so tests can index "return" and
// "sink" directly.
json compile(json const& options) { return json::parse(compiler::build_domain(options.dump())); }

// The keys of the rule rows of the domain file at `path`.
std::vector<std::string> rule_keys(std::string const& path) {
  std::vector<std::string> keys;
  for (auto const& row : zentak_test::store_rows(path)) {
    // rfind from position 0 only matches at index 0, so this is a prefix test: "rule_x" is kept,
    // "xrule_" is not.
    if (row.key.rfind("rule_", 0) == 0) keys.push_back(row.key);
  }
  return keys;
}

// Linear scan over every row; used for markers such as _BUSY_ and uniq_source_versions.
bool has_row(std::string const& path, std::string const& key) {
  for (auto const& row : zentak_test::store_rows(path)) {
    if (row.key == key) return true;
  }
  return false;
}

// Reads the whole file in binary so targets can be compared byte for byte before and after a
// build.
std::string bytes(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Moves the modification time back from now; two hours makes the source older than any target
// written afterward, so its time alone says it is unchanged.
void set_age(std::string const& path, std::chrono::seconds age) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

// Gives `path` exactly the time of `as`, so an edit is not newer than the target by time.
void same_time(std::string const& path, std::string const& as) {
  fs::last_write_time(path, fs::last_write_time(as));
}

std::string const kRuleA = "rule: { <\"a\"> } = Aa;\n";
std::string const kRuleB = "rule: { <\"b\"> } = Bb;\n";

// Requests that name no usable source are answered with an application
// error, and touch no file.
TEST(BuildDomainTest, RequestErrorsTouchNoFile) {
  // The third case joins with ", ", so the second piece keeps its leading space and names no file,
  // as the bracketed path in the message shows.
  TempDir dir;
  std::string const target = dir.file("x.dom");
  dir.write("x.zek", kRuleA);
  struct Case {
    json options;
    std::string message;
  } const cases[] = {
      {{{"output_file", target}}, "No domain/input directory or input-files given."},
      {{{"domains", dir.file("none")}, {"output_file", target}},
       "Domain directory or config file [" + dir.file("none") + "] does not exists"},
      {{{"input_files", dir.file("x.zek") + ", " + dir.file("x.zek")}, {"output_file", target}},
       "Could not find input zek file:[ " + dir.file("x.zek") + "]"},
  };
  for (Case const& c : cases) {
    json const result = compile(c.options);
    EXPECT_EQ(result["return"], false) << c.options;
    EXPECT_EQ(result["sink"]["app"][0]["msg"], c.message);
    // No request error creates the target.
    EXPECT_FALSE(fs::exists(target));
  }
}

TEST(BuildDomainTest, FolderContributesOnlyItsOwnZekFiles) {
  TempDir dir;
  std::string const broken = "rule: { <\"a\" ;\n";
  dir.write("a.zek", kRuleA);
  // Broken source sits in an upper-case extension, a non-zek file and a subfolder; reading any of
  // them would fail the build, so success shows they were skipped.
  dir.write("b.ZEK", broken);
  dir.write("c.txt", broken);
  fs::create_directories(dir.path() / "sub");
  dir.write("sub/d.zek", broken);
  // Not UTF-8: read, it would fail the build.
  dir.write("._e.zek", "\xff\xfe");
  // Without output_file the domain is written as domain.dom in the folder.
  json const result = compile({{"domains", dir.path().string()}});
  EXPECT_EQ(result["return"], true) << result;
  EXPECT_EQ(rule_keys(dir.file("domain.dom")).size(), 1u);
}

TEST(BuildDomainTest, InputFilesSkipEmptyPiecesAndTargetIsWrittenBack) {
  TempDir dir;
  TempDir files;
  dir.write("z.zek", "rule: { <\"z\"> } = Zz;\n");
  std::string const x = files.write("x.zek", kRuleA);
  std::string const y = files.write("y.zek", kRuleB);
  // Built through the options object so the test can read back what build_domain_ writes into it.
  auto options = qor::convert_string_to_api_options(
      json{{"domains", dir.path().string()}, {"input_files", x + ",," + y}}.dump());
  json const result = json::parse(compiler::build_domain_(options));
  EXPECT_EQ(result["return"], true) << result;
  // The build fills output_file with the path it chose.
  EXPECT_EQ(options->get("output_file"), dir.file("domain.dom"));
  EXPECT_EQ(rule_keys(dir.file("domain.dom")).size(), 3u);
}

TEST(BuildDomainTest, SourceErrorsAreDiagnosticsAndLeaveNoTarget) {
  TempDir dir;
  std::string const target = dir.file("d.dom");
  struct Case {
    std::string text;
    std::string message;
  } const cases[] = {
      {"rule: { <\"a\" ;\n", ""},
      {"rule: { <\"a\xff\"> } = Aa;\n", "Invalid utf8 character in zek file, " + dir.file("s.zek")},
      {"rule: { ${nope} } = Aa;\n", "Variable ${nope} has not been defined."},
  };
  for (Case const& c : cases) {
    // The same file is rewritten for each case, so each compile sees only that case's text.
    std::string const source = dir.write("s.zek", c.text);
    json const result = compile({{"input_files", source}, {"output_file", target}});
    EXPECT_EQ(result["return"], false) << result;
    // Diagnostics of a source are keyed by its path; the first must be an error with a line, and
    // the empty message case checks only that.
    json const& first = result["sink"][source][0];
    EXPECT_EQ(first["type"], "error") << result;
    if (!c.message.empty()) {
      EXPECT_EQ(first["msg"], c.message);
    }
    EXPECT_TRUE(first.contains("line")) << result;
    EXPECT_FALSE(fs::exists(target));
  }
}

// A rule built from a variable is the rule written out.
TEST(BuildDomainTest, DefinesOfOneSourceServeAll) {
  TempDir dir;
  TempDir written;
  std::string const a = dir.write("a.zek", "define: word = <\"a\">;\n");
  std::string const b = dir.write("b.zek", "rule: { ${word} <\"b\"> } = Ab;\n");
  // The written-out pair keeps two sources of the same names; a.zek holds just a newline.
  std::string const plain_a = written.write("a.zek", "\n");
  std::string const plain_b = written.write("b.zek", "rule: { <\"a\"> <\"b\"> } = Ab;\n");
  json const result = compile({{"input_files", a + "," + b}, {"output_file", dir.file("d.dom")}});
  EXPECT_EQ(result["return"], true) << result;
  ASSERT_EQ(compile({{"input_files", plain_a + "," + plain_b},
                     {"output_file", written.file("d.dom")}})["return"],
            true);
  std::vector<std::string> const keys = rule_keys(dir.file("d.dom"));
  ASSERT_EQ(keys.size(), 1u);
  // Equal keys show that the rule built from ${word} and the one written out by hand produce the
  // same row.
  EXPECT_EQ(keys, rule_keys(written.file("d.dom")));
}

TEST(BuildDomainTest, NoSourcesFailsAndWritesNothing) {
  TempDir dir;
  // domains names a plain file, not a folder, so there is nothing to compile.
  std::string const file = dir.write("plain", "");
  std::string const target = dir.file("d.dom");
  json const result = compile({{"domains", file}, {"output_file", target}});
  EXPECT_EQ(result["return"], false);
  EXPECT_EQ(result["sink"]["app"][0]["msg"], "No zek files to compile or data to compile.");
  // The folder still holds only that file: no target and no side file were made.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(BuildDomainTest, UnchangedSourcesKeepTheTargetsBytes) {
  TempDir dir;
  std::string const source = dir.write("s.zek", kRuleA);
  std::string const target = dir.file("d.dom");
  json const options{{"input_files", source}, {"output_file", target}};
  ASSERT_EQ(compile(options)["return"], true);
  std::string const before = bytes(target);
  // Created after the first compile, so only the second compile's messages are counted.
  zentak_test::LogCapture log(qor::wlog::kCompiler);
  EXPECT_EQ(compile(options)["return"], true);
  EXPECT_EQ(bytes(target), before);
  EXPECT_EQ(log.count(qor::wlog::kInfo, "Output file:\"" + target + "\""), 1);
  // One "Nothing to update" shows the unchanged source was detected and no rewrite happened.
  EXPECT_EQ(log.count(qor::wlog::kDebug, "Nothing to update"), 1);
}

// Puts `text` at `path` as a new file, renamed there, with the modification
// time of the file it replaces, as copies that keep times make.
void replace_keeping_time(std::string const& path, std::string const& text) {
  // The new file is written beside and renamed over the old one, then given the old time, so its
  // time alone cannot show the change.
  fs::file_time_type const time = fs::last_write_time(path);
  std::ofstream(path + ".new", std::ios::binary) << text;
  fs::rename(path + ".new", path);
  fs::last_write_time(path, time);
}

// A source replaced by one with an older time than the target's is built by
// the file versions that the side file recorded of the last build's sources;
// the side file of a build that recorded none keeps to times, and records
// them once a newer source is built.
TEST(BuildDomainTest, AnOlderReplacementIsBuiltByTheRecordedVersions) {
  // Runs once with the versions row kept and once with it deleted from the side file.
  for (bool const recorded : {true, false}) {
    SCOPED_TRACE(recorded ? "recorded" : "not recorded, as an earlier build wrote");
    TempDir dir;
    std::string const source = dir.write("s.zek", kRuleA);
    std::string const target = dir.file("d.dom");
    json const options{{"input_files", source}, {"output_file", target}};
    // The source is made two hours old so the target built next is newer than it.
    set_age(source, std::chrono::hours(2));
    ASSERT_EQ(compile(options)["return"], true);
    ASSERT_TRUE(has_row(target + "_inc", "uniq_source_versions"));
    if (!recorded) {
      // Deleting the row makes the side file look like one that recorded no versions.
      qor::afst::serialization::delete_binary_data(
          qor::afst::serialization::open_file(target + "_inc").get(), "uniq_source_versions");
    }
    replace_keeping_time(source, kRuleA + kRuleB);
    ASSERT_EQ(compile(options)["return"], true);
    // With versions the replacement is seen and both rules are built; without them times say
    // unchanged and the one old rule stays.
    EXPECT_EQ(rule_keys(target).size(), recorded ? 2u : 1u);
    if (recorded) continue;

    // A source newer than the target is rebuilt, and that build records versions; so the next
    // replacement, though aged to one hour, is seen and leaves one rule.
    set_age(source, std::chrono::seconds(0));
    ASSERT_EQ(compile(options)["return"], true);
    EXPECT_EQ(rule_keys(target).size(), 2u);
    replace_keeping_time(source, kRuleA);
    set_age(source, std::chrono::hours(1));
    ASSERT_EQ(compile(options)["return"], true);
    EXPECT_EQ(rule_keys(target).size(), 1u);
  }
}

// A record of the sources' versions that cannot be read vouches for no
// source: an unchanged one is parsed again.
TEST(BuildDomainTest, AnUnreadableRecordOfVersionsParsesEverySource) {
  TempDir dir;
  std::string const source = dir.write("s.zek", kRuleA);
  std::string const target = dir.file("d.dom");
  json const options{{"input_files", source}, {"output_file", target}};
  set_age(source, std::chrono::hours(2));
  ASSERT_EQ(compile(options)["return"], true);
  // The stat fields are assembled into a record in the form the side file keeps.
  struct stat status {};
  ASSERT_EQ(::stat(source.c_str(), &status), 0);
  std::string const canonical = fs::canonical(source).string();
  // The version as recorded but for one field, a number of another form.
  std::string const fields =
      std::to_string(status.st_dev) + "," + std::to_string(status.st_ino) + "," +
      std::to_string(status.st_mtim.tv_sec) + "," + std::to_string(status.st_mtim.tv_nsec) + "," +
      std::to_string(status.st_size) + "," + std::to_string(status.st_ctim.tv_sec) + ",";
  std::string const last = std::to_string(status.st_ctim.tv_nsec);
  // As an earlier build recorded it, without the change time.
  std::string const earlier = fields.substr(0, fields.rfind(',', fields.size() - 2));
  // Records that vouch for nothing: not JSON, an empty object, a string value, five fields, the
  // last field written as "N.0", and one field too many.
  for (std::string const& record :
       {std::string("x"), std::string("{}"), json{{canonical, "1"}}.dump(),
        "{" + json(canonical).dump() + ":[" + earlier + "]}",
        "{" + json(canonical).dump() + ":[" + fields + last + ".0]}",
        "{" + json(canonical).dump() + ":[" + fields + last + "," + last + "]}"}) {
    SCOPED_TRACE(record);
    // Overwritten before each compile, since the compile in the previous round recorded a valid
    // version again.
    qor::afst::serialization::store_binary_data(
        qor::afst::serialization::open_file(target + "_inc").get(), "uniq_source_versions", "",
        record.data(), record.size());
    zentak_test::LogCapture log(qor::wlog::kCompiler);
    ASSERT_EQ(compile(options)["return"], true);
    // One "Compiling ok" trace means the unchanged source was parsed again.
    EXPECT_EQ(log.count(qor::wlog::kTrace, "Compiling ok: [" + canonical + "]"), 1);
  }
  // Recorded again by that build: the source is left alone.
  zentak_test::LogCapture log(qor::wlog::kCompiler);
  // The last round's compile wrote a valid record, so this compile parses nothing.
  ASSERT_EQ(compile(options)["return"], true);
  EXPECT_EQ(log.count(qor::wlog::kTrace, "Compiling ok: [" + canonical + "]"), 0);
}

// An incremental build compiles an edit made in the same second as the
// target, drops the rules of a source that left the domain, and leaves no
// busy mark in the target.
TEST(BuildDomainTest, IncrementalBuildsFollowEditsAndRemovals) {
  TempDir dir;
  std::string const a = dir.write("a.zek", kRuleA);
  std::string const b = dir.write("b.zek", kRuleB);
  std::string const target = dir.file("d.dom");
  ASSERT_EQ(compile({{"input_files", a + "," + b}, {"output_file", target}})["return"], true);
  ASSERT_EQ(rule_keys(target).size(), 2u);

  dir.write("a.zek", kRuleA + "rule: { <\"c\"> } = Cc;\n");
  // The edit gets the target's own time, so a check for strictly newer sources would miss it;
  // three rules show it did not.
  same_time(a, target);
  json const edited = compile({{"input_files", a + "," + b}, {"output_file", target}});
  EXPECT_EQ(edited["return"], true) << edited;
  EXPECT_EQ(rule_keys(target).size(), 3u);
  // The build leaves no busy marker row in the target.
  EXPECT_FALSE(has_row(target, "_BUSY_"));

  set_age(a, std::chrono::hours(1));
  // b.zek is no longer named, so its rule goes and Aa and Cc remain.
  EXPECT_EQ(compile({{"input_files", a}, {"output_file", target}})["return"], true);
  EXPECT_EQ(rule_keys(target).size(), 2u);
  EXPECT_FALSE(has_row(target, "_BUSY_"));
}

TEST(BuildDomainTest, Base64SourceBuildsInFullOverAnExistingTarget) {
  TempDir dir;
  std::string const target = dir.file("d.dom");
  std::string const source = dir.write("s.zek", kRuleA + kRuleB);
  ASSERT_EQ(compile({{"input_files", source}, {"output_file", target}})["return"], true);
  ASSERT_EQ(rule_keys(target).size(), 2u);
  for (bool unit_test : {false, true}) {
    // Base64 source replaces the two-rule target with one rule, with and without unit_test.
    json const result = compile({{"zek_base64", qor::string::base64::encode(kRuleA)},
                                 {"output_file", target},
                                 {"unit_test", unit_test ? "true" : "false"}});
    EXPECT_EQ(result["return"], true) << result;
    EXPECT_EQ(rule_keys(target).size(), 1u);
  }
  // A failing full build leaves the previous domain as it was.
  std::string const broken = dir.write("broken.zek", "rule: { <\"a\" ;\n");
  for (bool unit_test : {false, true}) {
    // Each round first restores a good target, so `before` holds a valid domain.
    ASSERT_EQ(compile({{"input_files", source}, {"output_file", target}})["return"], true);
    std::string const before = bytes(target);
    json const result = compile({{"input_files", broken},
                                 {"output_file", target},
                                 {"force", "true"},
                                 {"unit_test", unit_test ? "true" : "false"}});
    // The forced build of broken source fails and the target keeps every byte.
    EXPECT_EQ(result["return"], false);
    EXPECT_EQ(bytes(target), before);
  }
}

TEST(BuildDomainTest, ParseOnlyAndForce) {
  TempDir dir;
  std::string const source = dir.write("s.zek", kRuleA);
  std::string const target = dir.file("d.dom");
  auto parse_only = qor::convert_string_to_api_options(
      json{{"input_files", source}, {"output_file", target}, {"parse_only", "true"}}.dump());
  // parse_only writes no target and sets update_lexicons to "none" in the options.
  EXPECT_EQ(json::parse(compiler::build_domain_(parse_only))["return"], true);
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(parse_only->get("update_lexicons", ""), "none");

  auto force = qor::convert_string_to_api_options(
      json{{"input_files", source}, {"output_file", target}, {"force", "true"}}.dump());
  EXPECT_EQ(json::parse(compiler::build_domain_(force))["return"], true);
  EXPECT_EQ(rule_keys(target).size(), 1u);
  // force builds the target without setting update_lexicons.
  EXPECT_FALSE(force->has("update_lexicons"));
}

// A forced first build records in the side file what a plain first build
// does, the hashes of the sources' lexicons among it: the next compile,
// after an edit that leaves the lexicons as they were, rebuilds none of
// them after either.
TEST(BuildDomainTest, AForcedFirstBuildRecordsWhatAPlainOneDoes) {
  TempDir dir;
  std::string const a = dir.write(
      "a.zek", kRuleA + "lexicon: { London } = City;\nlexicon:(input=\"stem\"){ walk } = Move;\n");
  // b.zek uses the City lexicon from a.zek, so lexicons span sources.
  std::string const b = dir.write("b.zek", "on City : { map = [ Place ] };\n" + kRuleB);
  std::string const plain = dir.file("plain.dom");
  std::string const forced = dir.file("forced.dom");
  json const request{{"input_files", a + "," + b}};
  json plain_request = request;
  plain_request["output_file"] = plain;
  json forced_request = request;
  forced_request["output_file"] = forced;
  forced_request["force"] = "true";
  ASSERT_EQ(compile(plain_request)["return"], true);
  ASSERT_EQ(compile(forced_request)["return"], true);
  std::vector<zentak_test::StoreRow> const recorded = zentak_test::store_rows(plain + "_inc");
  // The forced and plain side files hold the same rows, among them the lexicon hash keyed by
  // a.zek's canonical path.
  EXPECT_EQ(zentak_test::store_rows(forced + "_inc"), recorded);
  EXPECT_TRUE(std::any_of(recorded.begin(), recorded.end(), [&](auto const& row) {
    return row.key == "uniq_lexicon_hash" + fs::canonical(a).string();
  }));

  // Adds a rule but leaves both lexicon lines as they were.
  dir.write("a.zek", kRuleA + "rule: { <\"c\"> } = Cc;\nlexicon: { London } = City;\n" +
                         "lexicon:(input=\"stem\"){ walk } = Move;\n");
  // Without force the second target's compile is incremental like the first's.
  forced_request.erase("force");
  for (json const& next : {plain_request, forced_request}) {
    std::string const target = next["output_file"];
    same_time(a, target);
    zentak_test::LogCapture log(qor::wlog::kCompiler);
    EXPECT_EQ(compile(next)["return"], true) << target;
    // Exactly one "no changes detected" message means the lexicons were not rebuilt.
    EXPECT_EQ(log.count(qor::wlog::kDebug, "No need to rebuild lexicon no changes detected !"), 1)
        << target;
  }
}

// A syntax check answers for the sources alone: whatever is at the domain
// file's name (a file that is no database, a domain the load refuses, a
// folder), it neither reads nor changes it, and its answer is the one it
// gives without a domain file.
TEST(BuildDomainTest, AParseOnlyCheckLeavesTheTargetUnread) {
  TempDir dir;
  std::string const source = dir.write("s.zek", kRuleA + "lexicon: { London } = City;\n");
  std::string const broken = dir.write("broken.zek", "rule: { <\"a\"> = Aa;\n");
  std::string const target = dir.file("d.dom");
  json const build{{"input_files", source}, {"output_file", target}};
  json forced = build;
  forced["force"] = "true";
  struct Case {
    char const* damage;
    void (*make)(std::string const& target);
  } const cases[] = {
      {"random bytes",
       [](std::string const& target) {
         // Overwrites the target with 4096 bytes that are no database.
         std::ofstream(target, std::ios::binary | std::ios::trunc) << std::string(4096, '\x9c');
       }},
      {"an empty lexicon_info",
       [](std::string const& target) {
         sqlite3* raw = nullptr;
         ASSERT_EQ(sqlite3_open(target.c_str(), &raw), SQLITE_OK);
         std::unique_ptr<sqlite3, int (*)(sqlite3*)> const db(raw, sqlite3_close);
         ASSERT_EQ(sqlite3_exec(db.get(), "UPDATE FILES SET DATA=x'' WHERE URI='lexicon_info';",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
         // One changed row confirms lexicon_info existed and is now empty.
         ASSERT_EQ(sqlite3_changes(db.get()), 1);
       }},
      {"a folder",
       [](std::string const& target) {
         fs::remove(target);
         fs::create_directory(target);
       }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.damage);
    // Each case starts from a freshly forced build, then the side file is snapshotted and the
    // target damaged.
    ASSERT_EQ(compile(forced)["return"], true);
    std::string const side = bytes(target + "_inc");
    c.make(target);
    std::string const before = fs::is_directory(target) ? "" : bytes(target);
    // A sound and a broken source must answer true and false whatever the target holds.
    for (auto const& [sources, sound] : {std::pair(source, true), std::pair(broken, false)}) {
      json result;
      ASSERT_NO_THROW(result = compile({{"input_files", sources},
                                        {"output_file", target},
                                        {"parse_only", "true"}}));
      EXPECT_EQ(result["return"], sound) << result;
      EXPECT_EQ(fs::is_directory(target) ? "" : bytes(target), before);
      EXPECT_EQ(bytes(target + "_inc"), side);
    }
    // Clears the file or folder so the next case's forced build starts from nothing.
    fs::remove_all(target);
  }
}

// A target that is no domain file fails the incremental build: thrown on,
// or with "retry" rebuilt in full.
TEST(BuildDomainTest, IncrementalFailureRetriesOnlyWhenAsked) {
  TempDir dir;
  std::string const source = dir.write("s.zek", kRuleA);
  std::string const target = dir.file("d.dom");
  json options{{"input_files", source}, {"output_file", target}};
  ASSERT_EQ(compile(options)["return"], true);
  // The valid domain is overwritten with bytes that are no domain.
  dir.write("d.dom", std::string(4096, 'x'));
  EXPECT_ANY_THROW(compile(options));
  // The thrown build left the target as it found it.
  EXPECT_EQ(bytes(target), std::string(4096, 'x'));
  options["retry"] = "true";
  // With retry the build starts over in full and yields the one rule.
  EXPECT_EQ(compile(options)["return"], true);
  EXPECT_EQ(rule_keys(target).size(), 1u);
}

// A target that links to a domain file elsewhere, kept in WAL mode by
// another tool: an incremental build reads only its own copy, and makes
// nothing beside the file the link leads to, which keeps its bytes.
TEST(BuildDomainTest, AnIncrementalBuildLeavesTheFileALinkLeadsTo) {
  TempDir dir;
  TempDir elsewhere;
  std::string const source = dir.write("s.zek", kRuleA);
  set_age(source, std::chrono::hours(2));
  std::string const linked = elsewhere.file("real.dom");
  ASSERT_EQ(compile({{"input_files", source}, {"output_file", linked}})["return"], true);
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(linked.c_str(), &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> const db(raw, sqlite3_close);
    ASSERT_EQ(sqlite3_exec(db.get(), "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  std::string const target = dir.file("t.dom");
  // The side file sits beside the link so the link's build is incremental.
  fs::copy_file(linked + "_inc", target + "_inc");
  fs::create_symlink(linked, target);
  // Snapshot of the names in the linked file's folder, so any file made there, such as a journal,
  // would show.
  std::vector<std::string> const names = zentak_test::file_names(elsewhere.path());
  std::string const before = bytes(linked);

  json const options{{"input_files", source}, {"output_file", target}};
  zentak_test::LogCapture log(qor::wlog::kCompiler);
  EXPECT_EQ(compile(options)["return"], true);
  EXPECT_EQ(log.count(qor::wlog::kDebug, "Nothing to update"), 1);
  EXPECT_EQ(zentak_test::file_names(elsewhere.path()), names);
  EXPECT_EQ(bytes(linked), before);

  dir.write("s.zek", kRuleA + kRuleB);
  EXPECT_EQ(compile(options)["return"], true);
  // real.dom keeps its one-rule bytes, so the two rules read at t.dom show the rebuild was written
  // in t.dom's place, not through the link.
  EXPECT_EQ(rule_keys(target).size(), 2u);
  EXPECT_EQ(zentak_test::file_names(elsewhere.path()), names);
  EXPECT_EQ(bytes(linked), before);
}

TEST(BuildDomainTest, IgnoreCodesSetTheMask) {
  struct Case {
    char const* options;
    std::uint64_t mask;
    std::string error;
  } const cases[] = {
      {R"({})", ~0ull, ""},
      {R"({"ignore_codes":"0x80"})", ~128ull, ""},
      {R"({"ignore_codes":"128"})", ~128ull, ""},
      {R"({"ignore_codes":"0"})", ~0ull, ""},
      {R"({"ignore_codes":"abc"})", ~0ull, "cannot convert error-code abc\n"},
  };
  for (Case const& c : cases) {
    compiler::Blackboard blackboard(qor::convert_string_to_api_options(c.options));
    // Only set_options' standard error is captured.
    testing::internal::CaptureStderr();
    compiler::set_options(blackboard);
    std::string const error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(blackboard.code_mask, c.mask) << c.options;
    if (c.error.empty()) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_EQ(error.substr(error.size() - c.error.size()), c.error);
    }
  }
  compiler::Blackboard blackboard(
      qor::convert_string_to_api_options(R"({"ignore_codes":"99999999999999999999"})"));
  // Twenty nines exceed the largest 64-bit value, so parsing the codes throws out_of_range.
  EXPECT_THROW(compiler::set_error_code(blackboard), std::out_of_range);

  compiler::Blackboard switches(
      qor::convert_string_to_api_options(R"({"stems":"false","slow":"true"})"));
  // A switch set to "false" gives its bit, one set to "true" or absent gives 0.
  EXPECT_EQ(compiler::add_error_code(switches, "stems", 1), 1u);
  EXPECT_EQ(compiler::add_error_code(switches, "slow", 2), 0u);
  EXPECT_EQ(compiler::add_error_code(switches, "absent", 4), 0u);
}

// A real warning (code 128: a lexicon entry normalised) is dropped when its
// bit is named in either spelling, and only then; the domain is built all
// the same.
TEST(BuildDomainTest, IgnoredCodesDropTheirWarnings) {
  TempDir dir;
  std::string const source =
      dir.write("s.zek", "lexicon:(input=\"normalized_stem\"){ Foo - Bar } = Aa;\n");
  std::string const target = dir.file("d.dom");
  struct Case {
    char const* codes;  // null: no "ignore_codes"
    int warnings;
  } const cases[] = {{nullptr, 1}, {"0x80", 0}, {"128", 0}, {"0x40", 1}};
  for (Case const& c : cases) {
    // force makes each case a full build, so each warning is produced again.
    json options{{"input_files", source}, {"output_file", target}, {"force", "true"}};
    if (c.codes != nullptr) options["ignore_codes"] = c.codes;
    json const result = compile(options);
    EXPECT_EQ(result["return"], true) << result;
    int warnings = 0;
    // The sink is keyed by source, so warnings are counted over all keys.
    for (json const& diagnostics : result["sink"]) {
      for (json const& diagnostic : diagnostics) {
        if (diagnostic.value("code", 0) == 128 && diagnostic["type"] == "warning") ++warnings;
      }
    }
    EXPECT_EQ(warnings, c.warnings) << options << result;
    EXPECT_TRUE(fs::exists(target));
  }
}

// A file named twice is one source, whichever way it is named again.
TEST(BuildDomainTest, ASourceNamedTwiceIsBuiltOnce) {
  TempDir dir;
  std::string const a = dir.write("a.zek", kRuleA + kRuleB);
  std::string const target = dir.file("d.dom");
  // The same file twice, once through "./", and once from both folder and list: each must give its
  // two rules.
  json const cases[] = {
      {{"input_files", a + "," + a}},
      {{"input_files", a + "," + (dir.path() / "." / "a.zek").string()}},
      {{"domains", dir.path().string()}, {"input_files", a}},
  };
  for (json options : cases) {
    options["output_file"] = target;
    options["force"] = "true";
    json const result = compile(options);
    EXPECT_EQ(result["return"], true) << result;
    EXPECT_EQ(rule_keys(target).size(), 2u) << options;
  }
}

TEST(BuildDomainTest, TheThreadKeepsItsCompilation) {
  compiler::Blackboard own;
  // The thread's blackboard set before the call must still be the one installed after it, with no
  // sinks left.
  compiler::get_ctx().set_blackboard(&own);
  compiler::build_domain("{}");
  EXPECT_EQ(compiler::get_ctx().blackboard, &own);
  EXPECT_TRUE(compiler::results::sinks().empty());
  // Reset so later code on this thread does not reach `own` after it is destroyed.
  compiler::get_ctx().set_blackboard(nullptr);
}

TEST(BuildDomainThreadsTest, TwoDomainsAtOnce) {
  TempDir dir;
  std::string const sources[] = {dir.write("a.zek", kRuleA), dir.write("b.zek", kRuleA + kRuleB)};
  std::string results[2];
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) {
    // i is captured by value since the loop changes it; each thread writes only its own results
    // element.
    threads.emplace_back([&, i] {
      for (int round = 0; round < 3; ++round) {
        results[i] = compiler::build_domain(
            json{{"input_files", sources[i]},
                 {"output_file", dir.file(std::to_string(i) + ".dom")},
                 {"force", "true"}}
                .dump());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(json::parse(results[i])["return"], true) << results[i];
    // Target i holds i + 1 rules, matching its source.
    EXPECT_EQ(rule_keys(dir.file(std::to_string(i) + ".dom")).size(), std::size_t(i + 1));
  }
}

// What a compile killed while it saved left: a side file marked as older
// than the target makes the next build a full one; work files go.
TEST(BuildDomainTest, TheNextCompileClearsAfterAKilledOne) {
  TempDir dir;
  std::string const source = dir.write("s.zek", kRuleA);
  std::string const target = dir.file("d.dom");
  json const options{{"input_files", source}, {"output_file", target}};
  ASSERT_EQ(compile(options)["return"], true);
  set_age(source, std::chrono::hours(1));
  // A leftover work file and a mark that the side file is outdated, as a killed compile leaves
  // them.
  std::string const work = dir.write("d.dom-0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0.building", "x");
  std::string const mark = dir.write("d.dom_inc.outdated", "");
  zentak_test::LogCapture log(qor::wlog::kCompiler);
  // The source was aged an hour, so only the mark can make this a full build; both leftovers must
  // be gone after it.
  EXPECT_EQ(compile(options)["return"], true);
  EXPECT_EQ(log.count(qor::wlog::kDebug, "Full build:\"" + target + "\""), 1);
  EXPECT_FALSE(fs::exists(work));
  EXPECT_FALSE(fs::exists(mark));
  EXPECT_EQ(rule_keys(target).size(), 1u);
}

// Two threads compiling one target, forced, take turns: every compile
// succeeds and the target is whole after each round.
TEST(BuildDomainThreadsTest, OneTargetFromTwoThreads) {
  TempDir dir;
  std::string const source = dir.write("s.zek", kRuleA + kRuleB);
  std::string const target = dir.file("d.dom");
  std::string const options =
      json{{"input_files", source}, {"output_file", target}, {"force", "true"}}.dump();
  for (int round = 0; round < 3; ++round) {
    std::string results[2];
    std::vector<std::thread> threads;
    for (std::string& result : results) {
      // Each lambda binds its own array element by reference, so the two threads never write the
      // same string.
      threads.emplace_back([&] { result = compiler::build_domain(options); });
    }
    for (std::thread& thread : threads) thread.join();
    for (std::string const& result : results) EXPECT_EQ(json::parse(result)["return"], true) << result;
    EXPECT_EQ(rule_keys(target).size(), 2u);
    // After every round both succeed, the target holds both rules and no _BUSY_ row remains.
    EXPECT_FALSE(has_row(target, "_BUSY_"));
  }
}

}  // namespace
