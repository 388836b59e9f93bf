/*
 * Fingerprints what the rule compiler writes for a fixed corpus of three domains: the benchmark's
 * generated rules, generated mixed sources and the golden sources read from disk. Each domain is
 * compiled into one fixed temporary folder under a lock file shared across processes, and its
 * domain file is then read back row by row. Network rows are reduced to their breadth-first shape
 * and symbol tables, other rows to their bytes, and random chain ids are removed from keys and
 * attributes. The sorted row lines of a domain are hashed into one summary line.
 */
#include "support/digest/compile_digest.h"

#include <fcntl.h>
#include <fst/symbol-table.h>
#include <fst/vector-fst.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <queue>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "afst/store.h"
#include "afst/vector_fst_format.h"
#include "compiler/builder/build_domain.h"
#include "compiler/builder/text_hash.h"
#include "support/zek_source_generator.h"

namespace zentak_test {
namespace {

namespace fs = std::filesystem;
namespace store = qor::afst::serialization;

// Lowercase hex with no leading zeros, so 255 gives "ff".
std::string hex(std::uint64_t value) {
  std::ostringstream text;
  text << std::hex << value;
  return text.str();
}

// Copies the value's raw bytes, so the result follows the host's byte order and type sizes.
template <typename T>
void append_bytes(std::string& out, T const& value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

void append_table(std::string& out, fst::SymbolTable const* table) {
  if (table == nullptr) {
    out += "<none>";
    return;
  }
  out += table->Name();
  out += '\n';
  for (auto const& item : *table) {
    append_bytes(out, static_cast<std::int64_t>(item.Label()));
    out += item.Symbol();
    out += '\n';
  }
}

// The network as the matchers see it: states numbered in the order a
// breadth-first walk from the start meets them, following arcs in stored
// order.
std::string network_shape(fst::StdVectorFst const& net) {
  std::string out;
  // The count includes states that cannot be reached from the start, so these still change the
  // fingerprint although the walk never visits them.
  append_bytes(out, static_cast<std::int64_t>(net.NumStates()));
  if (net.Start() == fst::kNoStateId) return out;
  std::map<int, int> number;
  std::queue<int> pending;
  number.emplace(net.Start(), 0);
  pending.push(net.Start());
  while (!pending.empty()) {
    int const state = pending.front();
    pending.pop();
    // A state that is not final writes the tropical Zero weight (infinity).
    append_bytes(out, net.Final(state).Value());
    append_bytes(out, static_cast<std::int64_t>(net.NumArcs(state)));
    for (fst::ArcIterator<fst::StdVectorFst> it(net, state); !it.Done(); it.Next()) {
      fst::StdArc const& arc = it.Value();
      // A state keeps the number it got when first met, and a new state gets the next free number.
      // If the start's arcs lead to stored states 7 and then 3, those become 1 and 2, so stored
      // ids never reach the output.
      auto const [found, added] = number.emplace(arc.nextstate, static_cast<int>(number.size()));
      if (added) pending.push(arc.nextstate);
      append_bytes(out, arc.ilabel);
      append_bytes(out, arc.olabel);
      append_bytes(out, arc.weight.Value());
      append_bytes(out, found->second);
    }
  }
  append_table(out, net.InputSymbols());
  append_table(out, net.OutputSymbols());
  return out;
}

// Holds an exclusive lock on a file while it lives.
class FolderLock {
 public:
  // O_CREAT makes the lock file on first use, and flock waits until no other process holds it.
  // Closing the descriptor in the destructor releases the lock.
  explicit FolderLock(char const* path) : fd_(::open(path, O_RDWR | O_CREAT, 0666)) {
    if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0)
      throw std::runtime_error("cannot lock " + std::string(path));
  }
  ~FolderLock() { ::close(fd_); }
  FolderLock(FolderLock const&) = delete;
  FolderLock& operator=(FolderLock const&) = delete;

 private:
  int fd_;
};

bool is_network_row(std::string const& key) {
  return key.rfind("rule_", 0) == 0 || key.rfind("bitset_", 0) == 0;
}

// Chains get a random id per compile.
std::string without_chain_ids(std::string const& text) {
  // Matches "$GRUUID:", a 36-character id, "-", digits and "_". "$$" in the replacement is a
  // literal "$", so the whole match becomes "$GRUUID:_".
  static std::regex const chain_id("\\$GRUUID:[0-9a-f-]{36}-[0-9]+_");
  return std::regex_replace(text, chain_id, "$$GRUUID:_");
}

std::string row_fingerprint(sqlite3* db, std::string const& key) {
  std::pair<std::string, std::vector<char>> const row = store::get_binary_data(db, key);
  std::string const data(row.second.begin(), row.second.end());
  // The attributes and the content are separated by a newline, so moving bytes from one into the
  // other still changes the hash.
  std::string content = without_chain_ids(row.first) + '\n';
  if (is_network_row(key)) {
    std::unique_ptr<fst::StdVectorFst> const net = qor::afst::read_vector_fst(data, key);
    if (!net) throw std::runtime_error("unreadable network in row " + key);
    content += network_shape(*net);
  } else {
    content += data;
  }
  return hex(qor::compiler::text_hash(content));
}

std::string read_file(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::vector<DigestDomain> digest_corpus_domains(fs::path const& golden_sources) {
  std::vector<DigestDomain> domains;
  // As the domain compile benchmark writes them.
  DigestDomain bench{"bench_rules", {}};
  // Ten sources from seeds 1 to 10, with 100 rules each.
  for (int file = 0; file < 10; ++file) {
    bench.sources.emplace_back("rules" + std::to_string(file) + ".zek",
                               ZekSourceGenerator(file + 1).rules(100));
  }
  domains.push_back(std::move(bench));
  DigestDomain generated{"generated", {}};
  // Six sources from seeds 101 to 106, each of 24 * 1024 size.
  for (int seed = 1; seed <= 6; ++seed) {
    generated.sources.emplace_back("mixed" + std::to_string(seed) + ".zek",
                                   ZekSourceGenerator(100 + seed).source(24 * 1024));
  }
  domains.push_back(std::move(generated));
  DigestDomain golden{"golden", {}};
  for (char const* name : {"geo.zek", "zek/rules.zek", "zek/lexicons.zek", "zek/structure.zek"}) {
    // Only the file name is kept, so "zek/rules.zek" is written as "rules.zek".
    golden.sources.emplace_back(fs::path(name).filename().string(),
                                read_file(golden_sources / name));
  }
  domains.push_back(std::move(golden));
  return domains;
}

std::vector<std::string> digest_rows(DigestDomain const& domain) {
  fs::path const folder = "/tmp/zentak_compile_digest";
  // The lock is taken before the folder is removed, so a compile running in another process is
  // never wiped. The lock file sits beside the folder, so remove_all leaves it in place.
  FolderLock const lock("/tmp/zentak_compile_digest.lock");
  fs::remove_all(folder);
  // The rows keep the last three parts of each source's path.
  fs::path const sources = folder / domain.name / "src";
  fs::create_directories(sources);
  std::string files;
  for (auto const& [name, text] : domain.sources) {
    // The temporary stream closes at the end of this statement, which flushes the source before
    // the compile reads it.
    std::ofstream(sources / name, std::ios::binary) << text;
    files += (files.empty() ? "" : ",") + (sources / name).string();
  }
  fs::path const target = folder / domain.name / "digest.dom";
  nlohmann::json const options{
      {"input_files", files}, {"output_file", target.string()}, {"force", "true"}};
  nlohmann::json const result = nlohmann::json::parse(qor::compiler::build_domain(options.dump()));
  // build_domain answers in JSON; anything but a true "return" is a failed compile.
  if (result["return"] != true) {
    throw std::runtime_error("compiling " + domain.name + " failed: " + result.dump());
  }
  std::shared_ptr<sqlite3> const db = store::open_shared_db_read(target.string());
  std::vector<std::string> keys;
  store::foreach_rule(
      db,
      [&keys](std::tuple<std::string, std::string> const& row) {
        keys.push_back(std::get<0>(row));
        return true;
      },
      "%");
  std::vector<std::string> lines;
  for (std::string const& key : keys) {
    // Keys can carry chain ids too, so they are stripped the same way as the attributes.
    lines.push_back(without_chain_ids(key) + ' ' + row_fingerprint(db.get(), key));
  }
  // Sorting makes the lines independent of the order the store returns its rows in.
  std::sort(lines.begin(), lines.end());
  fs::remove_all(folder);
  return lines;
}

std::string digest_corpus(fs::path const& golden_sources) {
  std::string text;
  for (DigestDomain const& domain : digest_corpus_domains(golden_sources)) {
    std::string joined;
    std::vector<std::string> const lines = digest_rows(domain);
    for (std::string const& line : lines) joined += line + '\n';
    // For each domain, its name, its number of rows and the hash of its sorted lines, each line
    // ended by a newline.
    text += domain.name + ' ' + std::to_string(lines.size()) + ' ' +
            hex(qor::compiler::text_hash(joined)) + '\n';
  }
  return text;
}

}  // namespace zentak_test
