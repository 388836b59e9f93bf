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
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "compiler/builder/build_domain.h"
#include "foundation/logging.h"
#include "support/digest/compile_digest.h"
#include "support/docs_blocks.h"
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
    fs::path const folder = tmp_.path() / std::to_string(next_folder_++);
    fs::create_directories(folder);
    sources_.clear();
    for (auto const& [name, text] : domain.sources) {
      sources_.push_back((folder / name).string());
      std::ofstream(sources_.back(), std::ios::binary) << text;
    }
    target_ = (folder / "incremental.dom").string();
    full_ = (folder / "full.dom").string();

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

}  // namespace
