// Seeded sequences of edits over the sources of a domain that depends on
// another one: statements added, removed, renamed and edited, of every kind
// that leaves something in the domain file (rules, lexicons, "on"
// statements, namespaces, chains). After each edit the domain is compiled
// incrementally and compared with a full build of the same sources: what it
// finds in a text (concepts with their attributes), the concept names it
// exports, and its rows. Rows are compared by size, except where only ids
// may differ: the id tables by their keys, the token encoder by its paths
// with each id read back as the token it stands for. Chain ids and the
// record of the sources' versions are left aside.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "compiler/builder/build_domain.h"
#include "support/domain_findings.h"
#include "support/encoder_paths.h"
#include "support/store_rows.h"
#include "support/tiny_dapset.h"
#include "zentak/api.h"

namespace {
namespace edit_sequences {

namespace fs = std::filesystem;
using nlohmann::json;

// Words of the tiny language, every one of them in kText.
constexpr char const* kWords[] = {"John", "Smith", "walked", "the", "dog", "in",
                                  "London", "dogs", "walk", "New", "York"};
constexpr char const* kStems[] = {"walk", "dog", "the", "john", "london"};
// "Animal" and "Place" are also the dependency's.
constexpr char const* kConcepts[] = {"Animal", "Walk", "Pet", "Cat", "Place", "Mover"};
constexpr char kText[] = "John Smith walked the dog in London and the dogs walk in New York.";
constexpr char kDependency[] =
    "lexicon:{ dog, dogs } = Animal;\n"
    "rule:{ <\"London\"> } = Place;\n";
constexpr char kDomInfo[] = R"({"dependencies": ["dep"]})";
constexpr int kSources = 3;

// Statements over kWords and kConcepts, each on lines of its own.
class StatementGenerator {
 public:
  explicit StatementGenerator(std::mt19937_64& random) : random_(random) {}

  std::string statement() {
    switch (below(12)) {
      case 0:
        return lexicon();
      case 1:
        return "lexicon:(input=\"stem\"){ " + std::string(pick(kStems)) + ", " + pick(kStems) +
               " } = " + concept_name() + ";";
      case 2:
        return "on " + concept_name() + " : { attributes = @( kind=\"" + pick(kStems) + "\" ) };";
      case 3:
        return "on " + concept_name() + " : { map = [ " + concept_name() + " ] };";
      case 4:
        return "namespace " + std::string(below(2) == 0 ? "zoo" : "farm") + " {\n  " +
               (below(3) == 0 ? lexicon() : rule()) + "\n}";
      case 5:
        return "chain [\n  " + rule() + "\n  " + rule() + "\n]";
      default:
        return rule();
    }
  }

  std::string concept_name() { return pick(kConcepts); }
  std::string literal() { return std::string("<\"") + pick(kWords) + "\">"; }

 private:
  std::string rule() {
    std::string body;
    switch (below(6)) {
      case 0:
        body = literal() + " " + literal();
        break;
      case 1:
        body = concept_name() + " " + literal();
        break;
      case 2:
        body = "{ " + literal() + " } = " + concept_name() + " " + literal();
        break;
      case 3:
        body = std::string("<'") + pick(kStems) + "'> " + literal();
        break;
      case 4:
        body = "<Prop> " + literal();
        break;
      default:
        body = literal();
        break;
    }
    std::string const attributes =
        below(4) == 0 ? std::string("@( kind=\"") + pick(kStems) + "\" )" : "";
    return "rule:{ " + body + " } = " + concept_name() + attributes + ";";
  }

  std::string lexicon() {
    return std::string("lexicon:{ ") + pick(kWords) + ", " + pick(kWords) + " } = " +
           concept_name() + ";";
  }

  unsigned below(unsigned count) { return static_cast<unsigned>(random_() % count); }
  template <std::size_t N>
  char const* pick(char const* const (&list)[N]) {
    return list[below(N)];
  }

  std::mt19937_64& random_;
};

// A set of texts as one line each, for the messages.
std::string lines(std::set<std::string> const& items) {
  std::string text;
  for (std::string const& item : items) text += "    " + item + "\n";
  return text;
}

// What of a domain file and its side file must be a full build's: by row
// key (chain ids taken out), the texts that stand for the row.
std::map<std::string, std::set<std::string>> comparable_rows(std::string const& dom) {
  static std::regex const chain_id("\\$GRUUID:[0-9a-f-]{36}-[0-9]+_");
  std::map<std::string, std::set<std::string>> rows;
  std::map<std::string, std::string> token_keys;  // token id to key
  for (std::string const& path : {dom, dom + "_inc"}) {
    for (zentak_test::StoreRow const& row : zentak_test::store_rows(path)) {
      if (row.key == "uniq_source_versions") continue;
      // A source whose last lexicon went keeps a row of no hashes, which
      // reads as none.
      if (row.key.rfind("uniq_lexicon_hash", 0) == 0 && row.data == "{}") continue;
      std::string key = std::regex_replace(row.key, chain_id, "$$GRUUID:_");
      for (int copy = 2; rows.count(key) != 0; ++copy) {
        key = std::regex_replace(row.key, chain_id, "$$GRUUID:_") + " #" + std::to_string(copy);
      }
      std::set<std::string>& items = rows[key];
      if (row.key == "uniq_token_map" || row.key == "uniq_concept_map" ||
          row.key == "uniq_capture_map") {
        json const table = json::parse(row.data);
        for (auto const& item : table.items()) {
          items.insert(item.key());
          if (row.key == "uniq_token_map") {
            token_keys[std::to_string(item.value().get<std::uint64_t>())] = item.key();
          }
        }
      } else if (row.key != "token_encoder") {
        items.insert(std::to_string(row.data.size()) + " bytes");
      }
    }
  }
  static std::regex const token_id("\\[U\\+EF00 ([0-9]+)\\]");
  for (std::string const& path : zentak_test::encoder_paths(dom)) {
    std::smatch id;
    std::string const token = std::regex_search(path, id, token_id)
                                  ? id.prefix().str() + "{" + token_keys[id[1]] + "}" +
                                        id.suffix().str()
                                  : path;
    rows["token_encoder"].insert(token);
  }
  return rows;
}

// One line or block for each row that `full` and `incremental` do not hold
// alike.
std::string differing_rows(std::string const& full, std::string const& incremental) {
  std::map<std::string, std::set<std::string>> const expected = comparable_rows(full);
  std::map<std::string, std::set<std::string>> const found = comparable_rows(incremental);
  std::string text;
  for (auto const& [key, items] : expected) {
    auto const other = found.find(key);
    if (other == found.end()) {
      text += "  row missing: " + key + "\n";
    } else if (other->second != items) {
      std::set<std::string> only_full, only_incremental;
      for (std::string const& item : items) {
        if (other->second.count(item) == 0) only_full.insert(item);
      }
      for (std::string const& item : other->second) {
        if (items.count(item) == 0) only_incremental.insert(item);
      }
      text += "  row " + key + " differs; full build only:\n" + lines(only_full) +
              "  incremental only:\n" + lines(only_incremental);
    }
  }
  for (auto const& [key, items] : found) {
    if (expected.count(key) == 0) text += "  extra row: " + key + "\n";
  }
  return text;
}

class IncrementalEditSequencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(tiny_.tmp() / "dep.zek", std::ios::binary) << kDependency;
    json const built = compile({(tiny_.tmp() / "dep.zek").string()}, tiny_.file("dep.dom"));
    ASSERT_EQ(built["return"], true) << built.dump(1);
    for (char const* name : {"top.dom_info", "topfull.dom_info"}) {
      std::ofstream(tiny_.file(name), std::ios::binary) << kDomInfo;
    }
  }

  static json compile(std::vector<std::string> const& sources, std::string const& target) {
    std::string list;
    for (std::string const& source : sources) list += (list.empty() ? "" : ",") + source;
    json const options{{"input_files", list}, {"output_file", target}};
    return json::parse(qor::compiler::build_domain(options.dump()));
  }

  // The concepts the domain `name` finds in kText, one record each in text
  // form.
  std::multiset<std::string> concepts(std::string const& name) const {
    return zentak_test::concepts_found(tiny_.root().string(), name, kText);
  }

  std::string source_path(int index) const {
    return (tiny_.tmp() / ("s" + std::to_string(index) + ".zek")).string();
  }

  std::vector<std::string> source_paths() const {
    std::vector<std::string> paths;
    for (int i = 0; i < kSources; ++i) paths.push_back(source_path(i));
    return paths;
  }

  void write_source(int index) const {
    std::ofstream out(source_path(index), std::ios::binary | std::ios::trunc);
    for (std::string const& statement : sources_[index]) out << statement << "\n";
  }

  std::string sources_text() const {
    std::string text;
    for (int i = 0; i < kSources; ++i) {
      text += "  s" + std::to_string(i) + ".zek:\n";
      for (std::string const& statement : sources_[i]) {
        text += "    " + std::regex_replace(statement, std::regex("\n"), "\n    ") + "\n";
      }
    }
    return text;
  }

  // One random edit of one source, written with a time after the target's;
  // what it did.
  std::string edit(std::mt19937_64& random) {
    StatementGenerator generate(random);
    int const index = static_cast<int>(random() % kSources);
    std::vector<std::string>& statements = sources_[index];
    std::string const name = "s" + std::to_string(index) + ".zek";
    unsigned kind = static_cast<unsigned>(random() % 4);
    if (statements.empty()) kind = 0;
    std::string done;
    if (kind == 0) {
      std::size_t const at = random() % (statements.size() + 1);
      statements.insert(statements.begin() + static_cast<long>(at), generate.statement());
      done = "added to " + name + ": " + statements[at];
    } else {
      std::size_t const at = random() % statements.size();
      std::string& statement = statements[at];
      if (kind == 1) {
        done = "removed from " + name + ": " + statement;
        statements.erase(statements.begin() + static_cast<long>(at));
      } else if (kind == 2) {
        // Every use of one of its concepts in the source takes another name.
        std::string from;
        for (char const* concept_name : kConcepts) {
          if (std::regex_search(statement, std::regex(std::string("\\b") + concept_name + "\\b"))) {
            from = concept_name;
          }
        }
        std::string to = generate.concept_name();
        if (from.empty() || to == from) return edit(random);
        std::regex const use("\\b" + from + "\\b");
        for (std::string& each : statements) each = std::regex_replace(each, use, to);
        done = "renamed in " + name + ": " + from + " to " + to;
      } else {
        // One literal of the statement becomes another, or a statement of
        // another kind stands where it stood.
        static std::regex const literal("<\"[A-Za-z]+\">");
        std::string const before = statement;
        std::smatch found;
        statement = std::regex_search(before, found, literal)
                        ? found.prefix().str() + generate.literal() + found.suffix().str()
                        : generate.statement();
        done = "edited in " + name + ": " + before + " to " + statement;
      }
    }
    write_source(index);
    fs::last_write_time(source_path(index),
                        fs::last_write_time(tiny_.file("top.dom")) + std::chrono::seconds(1));
    return done;
  }

  // Runs `steps` edits from `seed`; the first step whose incremental domain
  // differs from a full build fails the test, with the seed, the step, the
  // edit, the sources and what differed.
  void run_sequence(std::uint64_t seed, int steps) {
    std::mt19937_64 random(seed);
    StatementGenerator generate(random);
    sources_.assign(kSources, {});
    for (int i = 0; i < kSources; ++i) {
      for (int j = 0; j < 3; ++j) sources_[i].push_back(generate.statement());
      write_source(i);
    }
    std::string const top = tiny_.file("top.dom");
    std::string const full = tiny_.file("topfull.dom");
    for (std::string const& file : {top, top + "_inc"}) fs::remove(file);
    json built = compile(source_paths(), top);
    ASSERT_EQ(built["return"], true) << "seed " << seed << ", first build:\n"
                                     << sources_text() << built.dump(1);
    for (int step = 1; step <= steps; ++step) {
      std::string const done = edit(random);
      std::string const where = "seed " + std::to_string(seed) + ", step " +
                                std::to_string(step) + ", " + done + "\n" + sources_text();
      built = compile(source_paths(), top);
      ASSERT_EQ(built["return"], true) << where << built.dump(1);
      for (std::string const& file : {full, full + "_inc"}) fs::remove(file);
      json const full_built = compile(source_paths(), full);
      ASSERT_EQ(full_built["return"], true) << where << full_built.dump(1);

      std::string differences;
      std::multiset<std::string> const expected = concepts("topfull");
      std::multiset<std::string> const found = concepts("top");
      if (found != expected) {
        differences += "  concepts found, full build:\n" +
                       lines(std::set<std::string>(expected.begin(), expected.end())) +
                       "  incremental:\n" + lines(std::set<std::string>(found.begin(), found.end()));
      }
      std::string const expected_names = zentak_test::exported_concepts(full);
      std::string const found_names = zentak_test::exported_concepts(top);
      if (found_names != expected_names) {
        differences += "  exported names, full build: " + expected_names +
                       "\n  incremental: " + found_names + "\n";
      }
      differences += differing_rows(full, top);
      ASSERT_TRUE(differences.empty()) << where << "differs from a full build:\n" << differences;
    }
  }

  zentak_test::TinyDapset const tiny_;
  std::vector<std::vector<std::string>> sources_;
};

TEST_F(IncrementalEditSequencesTest, EveryEditEndsAsAFullBuild) {
  for (std::uint64_t const seed : {1, 2, 3, 4}) {
    run_sequence(seed, 12);
    if (HasFatalFailure()) return;
  }
}

}  // namespace edit_sequences
}  // namespace
