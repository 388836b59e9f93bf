// Every domain source that the tests and the docs compile, built in full and
// then compiled incrementally again and again, with sources touched and
// edited: after each compile the domain file and its side file hold the
// rows of a full build of the same sources, byte for byte. Only the chain
// ids ("$GRUUID:<id>-<counter>_", drawn at random) and the side file's
// record of the sources' versions (their times) may differ.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "afst/store.h"
#include "compiler/builder/build_domain.h"
#include "foundation/logging.h"
#include "support/digest/compile_digest.h"
#include "support/docs_blocks.h"
#include "support/encoder_paths.h"
#include "support/log_capture.h"
#include "support/store_rows.h"
#include "support/temp_dir.h"

#if !defined(ZENTAK_DOCS) || !defined(ZENTAK_TEST_DATA)
#error "incremental_equals_full_test.cc needs ZENTAK_DOCS and ZENTAK_TEST_DATA"
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using zentak_test::DigestDomain;

// Domains whose definitions and token encoder an incremental compile once
// wrote otherwise than a full build: lists of targets, and an encoder whose
// alternatives ("(Inc\.|...)") leave it undeterministic where a literal
// ("Ltd") shares their beginning, until it is built again.
std::vector<DigestDomain> const kDomains = {
    {"definitions",
     {{"a.zek",
       "on Person, City : { scope = \"sentence\", attributes = @( kind=\"x\" ), "
       "triggers = [ Xx::Yy, Zz ] };\n"
       "on Town : { map = Place };\n"
       "lexicon:{ London, Paris } = City;\n"},
      {"b.zek", "on City : { attributes = @(kind=\"place\"), map = [ Place ] };\n"}}},
    {"people",
     {{"people.zek",
       "lexicon:{ Mr, Mrs, Dr } = Title;\n"
       "lexicon:{ John, Mary, Smith } = FirstName;\n"
       "lexicon:{ CEO, chairman, manager } = Post;\n"
       "rule:{ ( Title )? { FirstName } = GivenName { <Prop, +nf> } = FamilyName } = Person;\n"
       "rule:{ <Prop>+ <\"(Inc\\.|Corp\\.|Ltd\\.)\"> } = Company;\n"
       "rule:{ Person <\",\"> Post } = Officer;\n"
       "rule:{ <\"Ltd\"> <Nn> } = Limited;\n"}}},
};

// The rule examples of the pages under docs/, one domain each.
std::vector<DigestDomain> docs_domains() {
  std::vector<DigestDomain> domains;
  for (fs::path const& page : zentak_test::docs_pages(ZENTAK_DOCS)) {
    for (zentak_test::DocsBlock const& block : zentak_test::docs_blocks(page)) {
      if (block.kind != "zek") continue;
      domains.push_back({page.stem().string() + ":" + std::to_string(block.line),
                         {{zentak_test::docs_argument(block, "file", "example.zek"), block.text}}});
    }
  }
  return domains;
}

// The rows of the store file at `path` by key, chain ids taken out of keys
// and attributes; without the record of the sources' versions.
std::map<std::string, zentak_test::StoreRow> comparable_rows(std::string const& path) {
  static std::regex const chain_id("\\$GRUUID:[0-9a-f-]{36}-[0-9]+_");
  std::map<std::string, zentak_test::StoreRow> rows;
  for (zentak_test::StoreRow row : zentak_test::store_rows(path)) {
    if (row.key == "uniq_source_versions") continue;
    row.key = std::regex_replace(row.key, chain_id, "$$GRUUID:_");
    row.attributes = std::regex_replace(row.attributes, chain_id, "$$GRUUID:_");
    std::string key = row.key;
    for (int copy = 2; rows.count(key) != 0; ++copy) key = row.key + " #" + std::to_string(copy);
    rows.emplace(key, std::move(row));
  }
  return rows;
}

// One line for each row that the store files `full` and `incremental` do
// not hold alike.
std::vector<std::string> differing_rows(std::string const& full, std::string const& incremental) {
  std::map<std::string, zentak_test::StoreRow> const expected = comparable_rows(full);
  std::map<std::string, zentak_test::StoreRow> const found = comparable_rows(incremental);
  std::vector<std::string> lines;
  for (auto const& [key, row] : expected) {
    auto const other = found.find(key);
    if (other == found.end()) {
      lines.push_back("missing: " + key);
    } else if (!(other->second == row)) {
      lines.push_back("differs: " + key + " (" + std::to_string(row.data.size()) + " bytes, " +
                      std::to_string(other->second.data.size()) + " incremental)");
    }
  }
  for (auto const& [key, row] : found) {
    if (expected.count(key) == 0) lines.push_back("extra: " + key);
  }
  return lines;
}

// The id tables of the domain file at `path`: table row, then key to id.
std::map<std::string, std::map<std::string, std::uint64_t>> id_tables(std::string const& path) {
  std::map<std::string, std::map<std::string, std::uint64_t>> tables;
  for (zentak_test::StoreRow const& row : zentak_test::store_rows(path)) {
    if (row.key != "uniq_token_map" && row.key != "uniq_concept_map" &&
        row.key != "uniq_capture_map") {
      continue;
    }
    json const table = json::parse(row.data);
    for (auto const& item : table.items()) {
      tables[row.key][item.key()] = item.value().get<std::uint64_t>();
    }
  }
  return tables;
}

// The store file at `path` with its ids spelt as what they stand for: the
// id tables as their keys, the encoder as its paths ending in token keys,
// a rule row's attributes with the concepts named; other rows as they are,
// rule networks by key alone.
std::map<std::string, std::string> rows_ids_aside(std::string const& path) {
  auto const tables = id_tables(path);
  std::map<std::uint64_t, std::string> tokens;
  std::map<std::uint64_t, std::string> concepts;
  if (tables.count("uniq_token_map") != 0) {
    for (auto const& [key, id] : tables.at("uniq_token_map")) tokens[id] = key;
  }
  if (tables.count("uniq_concept_map") != 0) {
    for (auto const& [key, id] : tables.at("uniq_concept_map")) concepts[id] = key;
  }
  static std::regex const token_id("\\[U\\+EF00 ([0-9]+)\\]");
  static std::regex const id_list("(captures|groups)=([0-9,]*)");
  std::map<std::string, std::string> rows;
  for (auto const& [key, row] : comparable_rows(path)) {
    std::string& text = rows[key];
    if (tables.count(key) != 0) {
      for (auto const& entry : tables.at(key)) text += entry.first + "\n";
    } else if (key == "token_encoder") {
      for (std::string const& one : zentak_test::encoder_paths(path)) {
        std::smatch id;
        std::regex_search(one, id, token_id);
        text += id.prefix().str() + "-> " + tokens[std::stoull(id[1])] + "\n";
      }
    } else if (key.rfind("rule_", 0) == 0) {
      std::string attributes = row.attributes;
      for (std::smatch list; std::regex_search(attributes, list, id_list);) {
        text += list.prefix().str() + list[1].str() + "=";
        std::set<std::string> names;
        std::stringstream ids(list[2].str());
        for (std::string id; std::getline(ids, id, ',');) names.insert(concepts[std::stoull(id)]);
        for (std::string const& name : names) text += name + ",";
        attributes = list.suffix().str();
      }
      text += attributes;
    } else if (key.rfind("bitset_", 0) != 0) {
      text = row.attributes + "\n" + row.data;
    }
  }
  return rows;
}

class IncrementalEqualsFullTest : public ::testing::Test {
 protected:
  // Compiles the sources into `target`: incrementally when it exists.
  void compile(std::string const& target) {
    std::string list;
    for (std::string const& source : sources_) list += (list.empty() ? "" : ",") + source;
    json const options{{"input_files", list}, {"output_file", target}};
    json const result = json::parse(qor::compiler::build_domain(options.dump()));
    ASSERT_EQ(result["return"], true) << result.dump(1);
  }

  // Compares the incremental target with a new full build of the sources.
  void expect_as_full(std::string const& step) {
    fs::remove(full_);
    fs::remove(full_ + "_inc");
    compile(full_);
    for (char const* side : {"", "_inc"}) {
      std::vector<std::string> const lines = differing_rows(full_ + side, target_ + side);
      EXPECT_TRUE(lines.empty()) << step << ", " << (full_ + side) << ":\n"
                                 << ::testing::PrintToString(lines);
    }
  }

  // Moves the modification time of source `index` `seconds` after the
  // target's.
  void touch(std::size_t index, int seconds) {
    fs::last_write_time(sources_[index],
                        fs::last_write_time(target_) + std::chrono::seconds(seconds));
  }

  // How many sources the compile logged in `log` parsed because they
  // changed.
  long changed_parsed(zentak_test::LogCapture const& log, std::size_t index) const {
    return log.count(qor::wlog::kTrace,
                     "Compiling ok: [" + fs::canonical(sources_[index]).string() + "]");
  }

  // The domain `domain` through full and incremental compiles.
  void check(DigestDomain const& domain) {
    write_sources(domain.sources);
    compile(target_);
    {
      // The first source alone is parsed again.
      touch(0, 1);
      zentak_test::LogCapture log(qor::wlog::kCompiler);
      compile(target_);
      ASSERT_EQ(changed_parsed(log, 0), 1) << "no incremental compile";
      for (std::size_t i = 1; i < sources_.size(); ++i) EXPECT_EQ(changed_parsed(log, i), 0);
    }
    expect_as_full("first source touched");
    for (std::size_t i = 0; i < sources_.size(); ++i) touch(i, 2);
    compile(target_);
    expect_as_full("every source touched");
    // An edit that keeps every statement where it stands.
    std::ofstream(sources_.back(), std::ios::binary | std::ios::app) << "\n// edited\n";
    touch(sources_.size() - 1, 3);
    compile(target_);
    expect_as_full("last source edited");
  }

  // Writes `sources` (name, text) into a new folder as sources_.
  void write_sources(std::vector<std::pair<std::string, std::string>> const& sources) {
    fs::path const folder = tmp_.path() / std::to_string(next_folder_++);
    fs::create_directories(folder);
    sources_.clear();
    for (auto const& [name, text] : sources) {
      sources_.push_back((folder / name).string());
      std::ofstream(sources_.back(), std::ios::binary) << text;
    }
    target_ = (folder / "incremental.dom").string();
    full_ = (folder / "full.dom").string();
  }

  zentak_test::TempDir const tmp_;
  int next_folder_ = 0;
  std::vector<std::string> sources_;
  std::string target_;
  std::string full_;
};

TEST_F(IncrementalEqualsFullTest, EveryCompiledSourceEndsAsAFullBuild) {
  std::vector<DigestDomain> domains = kDomains;
  for (DigestDomain const& corpus : zentak_test::digest_corpus_domains(ZENTAK_TEST_DATA)) {
    // Its thousand rules are of the kinds the generated sources hold, and
    // would only make the test slow.
    if (corpus.name != "bench_rules") domains.push_back(corpus);
  }
  std::vector<DigestDomain> const docs = docs_domains();
  domains.insert(domains.end(), docs.begin(), docs.end());
  ASSERT_GT(domains.size(), kDomains.size() + 3) << "no docs example found";
  for (DigestDomain const& domain : domains) {
    SCOPED_TRACE(domain.name);
    check(domain);
    if (HasFatalFailure()) return;
  }
}

// Two sources that share concepts, through rules, lexicons and "on"
// statements.
std::string const kSharingA =
    "lexicon:{ London, Paris } = City;\n"
    "lexicon:{ dog } = Pet;\n"
    "on Pet : { attributes = @( kind=\"animal\" ) };\n"
    "rule:{ <\"the\"> City } = Place;\n"
    "rule:{ <\"big\"> Pet } = BigPet;\n"
    "rule:{ <\"big\"> <\"dog\"> } = Big;\n"
    "rule:{ Big <\"dog\"> } = BigDog;\n";
std::string const kSharingB =
    "rule:{ <\"in\"> City } = InCity;\n"
    "on City : { map = Place };\n";

// Edits that take something out of a source. The ids of what stays are
// kept, so they may differ from a full build's; what they stand for, and
// every other row, must not.
TEST_F(IncrementalEqualsFullTest, EditsThatRemoveEndAsAFullBuildIdsAside) {
  std::string const& a = kSharingA;
  std::string const& b = kSharingB;
  auto const without = [](std::string text, std::string const& line) {
    return text.erase(text.find(line), line.size());
  };
  struct Case {
    char const* name;
    std::string a, b;  // after the edit
  } const cases[] = {
      {"rule removed", without(a, "rule:{ <\"big\"> Pet } = BigPet;\n"), b},
      {"first rule removed", without(a, "rule:{ <\"the\"> City } = Place;\n"), b},
      {"lexicon removed", without(a, "lexicon:{ dog } = Pet;\n"), b},
      {"concept renamed", std::regex_replace(a, std::regex("Pet"), "Cat"), b},
      {"on statement removed", a, without(b, "on City : { map = Place };\n")},
      {"rule of a concept used elsewhere removed", a,
       without(b, "rule:{ <\"in\"> City } = InCity;\n")},
      {"capture removed, its concept still referred to",
       without(a, "rule:{ <\"big\"> <\"dog\"> } = Big;\n"), b},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    write_sources({{"a.zek", a}, {"b.zek", b}});
    compile(target_);
    auto const before = id_tables(target_);
    // Only the edited source is parsed again, unless the edit changed a
    // lexicon or an "on" statement.
    for (auto const& [index, text, was] : {std::tuple(0, c.a, a), std::tuple(1, c.b, b)}) {
      if (text == was) continue;
      std::ofstream(sources_[index], std::ios::binary | std::ios::trunc) << text;
      touch(index, 1);
    }
    compile(target_);
    fs::remove(full_);
    fs::remove(full_ + "_inc");
    compile(full_);
    for (char const* side : {"", "_inc"}) {
      EXPECT_EQ(rows_ids_aside(target_ + side), rows_ids_aside(full_ + side)) << side;
    }
    for (auto const& [table, ids] : id_tables(target_)) {
      for (auto const& [key, id] : ids) {
        auto const kept = before.at(table).find(key);
        if (kept != before.at(table).end()) {
          EXPECT_EQ(id, kept->second) << table << " " << key;
        }
      }
    }
  }
}

// A domain file of an earlier build: its side file records no keys per
// source, its tables hold a key no source uses any more, and its concept
// definitions repeat their pairs. The next incremental compile parses
// every source, and ends as a full build.
TEST_F(IncrementalEqualsFullTest, AFileOfAnEarlierBuildEndsAsAFullBuild) {
  write_sources({{"a.zek", kSharingA}, {"b.zek", kSharingB}});
  compile(target_);
  {
    auto const side = qor::afst::serialization::open_file(target_ + "_inc");
    for (std::string const& source : sources_) {
      ASSERT_TRUE(qor::afst::serialization::delete_binary_data(
          side.get(), "uniq_source_uses" + fs::canonical(source).string()));
    }
    auto const domain = qor::afst::serialization::open_file(target_);
    auto const rewrite = [&domain](char const* key, auto&& change) {
      std::vector<char> const data =
          qor::afst::serialization::get_binary_data(domain.get(), key).second;
      json table = json::parse(data.begin(), data.end());
      change(table);
      std::string const text = table.dump();
      qor::afst::serialization::store_binary_data(domain.get(), key, "", text.data(), text.size());
    };
    for (char const* key : {"uniq_concept_map", "uniq_capture_map"}) {
      rewrite(key, [](json& table) { table["Gone"] = table.size() + 1; });
    }
    rewrite("uniq_concept_definitions", [](json& table) {
      for (auto& pairs : table) {
        json const once = pairs;
        pairs.insert(pairs.end(), once.begin(), once.end());
      }
    });
  }
  touch(0, 1);
  {
    zentak_test::LogCapture log(qor::wlog::kCompiler);
    compile(target_);
    for (std::size_t i = 0; i < sources_.size(); ++i) EXPECT_EQ(changed_parsed(log, i), 1);
  }
  fs::remove(full_);
  fs::remove(full_ + "_inc");
  compile(full_);
  for (char const* side : {"", "_inc"}) {
    EXPECT_EQ(rows_ids_aside(target_ + side), rows_ids_aside(full_ + side)) << side;
  }
}

}  // namespace
