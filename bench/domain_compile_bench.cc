// Compiling a domain through the build driver, on generated sources: literal
// and stem lexicons of 1-3-word names drawn from a 20,000-word vocabulary
// (20% with a value, a few hundred with an optional word, the costly
// pattern kind) and 1,000 rules of every element kind, from the tests'
// source generator, spread over ten sources.
//
//   BM_FullCompile/<threads>          100,000 entries and the rules, in full
//   BM_LexiconCompile/<entries>/<threads>  lexicons only; entries/s
//   BM_RuleCompile                    rules only; rules/s
//   BM_IncrementalCompile             one rule source touched after a full build
//   BM_HeavyRule/<source>/<line>      one rule of the 1,000 alone: the two whose
//                                     unordered groups nested in repetitions
//                                     cost the most
//   BM_Load                           loading the full build into a new domain
//                                     (every row read, every table checked)
//   BM_LineBreaksCompile/<statements>/<entries>/<breaks>
//                                     lexicons of <entries> entries a
//                                     statement, broken after every entry
//                                     (0), every statement (1) or nowhere
//                                     (2): generated sources are often one
//                                     line, and that must cost no more
//
// Every run reports its peak resident set size ("peak_rss_mb"), sources
// included.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "compiler/builder/build_domain.h"
#include "domain/domain_facade.h"
#include "domain/load_domain.h"
#include "peak_rss.h"
#include "support/temp_dir.h"
#include "support/zek_source_generator.h"

namespace {

namespace fs = std::filesystem;

constexpr int kVocabulary = 20000;
constexpr int kRules = 1000;
constexpr int kRuleSources = 10;

// Where a lexicon source breaks its lines: after every entry, after every
// statement, or nowhere.
enum LineBreaks { kEveryEntry, kEveryStatement, kNone };

class Sources {
 public:
  // Writes lexicons of `entries` entries, `per_statement` to a statement,
  // into "lexicons.zek" and returns its path.
  std::string lexicons(int entries, int per_statement = 1000, LineBreaks breaks = kEveryEntry) {
    char const entry_break = breaks == kEveryEntry ? '\n' : ' ';
    char const statement_break = breaks == kNone ? ' ' : '\n';
    std::mt19937_64 random(entries);
    std::ofstream out(folder_.path() / "lexicons.zek");
    for (int written = 0, block = 0; written < entries; ++block) {
      out << "lexicon:" << (block % 2 == 0 ? "" : "(input=\"stem\")") << "{" << entry_break;
      for (int i = 0; i < per_statement && written < entries; ++i, ++written) {
        if (i > 0) out << "," << entry_break;
        int const words = 1 + static_cast<int>(random() % 3);
        for (int w = 0; w < words; ++w) out << (w > 0 ? " " : "") << word(random() % kVocabulary);
        if (written % 300 == 7) out << " (" << word(random() % kVocabulary) << ")?";
        if (random() % 5 == 0) out << " : value" << written % 97;
      }
      out << entry_break << "} = Concept" << block % 100 << "@(kind=\"k" << block % 7 << "\");"
          << statement_break;
    }
    return (folder_.path() / "lexicons.zek").string();
  }

  // Writes kRules rules of the tests' source generator into kRuleSources
  // files and returns their paths.
  std::vector<std::string> rules() {
    std::vector<std::string> paths;
    for (int file = 0; file < kRuleSources; ++file) {
      fs::path const path = folder_.path() / ("rules" + std::to_string(file) + ".zek");
      std::ofstream(path) << zentak_test::ZekSourceGenerator(file + 1).rules(kRules / kRuleSources);
      paths.push_back(path.string());
    }
    return paths;
  }

  // Writes line `line` (from 0) of the rule source `file` alone into
  // "heavy.zek" and returns its path.
  std::string rule(int file, int line) {
    std::istringstream rules(zentak_test::ZekSourceGenerator(file + 1).rules(kRules / kRuleSources));
    std::string text;
    for (int i = 0; i <= line; ++i) std::getline(rules, text);
    fs::path const path = folder_.path() / "heavy.zek";
    std::ofstream(path) << text << '\n';
    return path.string();
  }

  // The domain file of the domain `name`.
  std::string target(std::string const& name = "bench") const {
    return (folder_.path() / (name + ".dom")).string();
  }

 private:
  static std::string word(std::uint64_t n) {
    static char const* const syllables[] = {"ka", "lo",  "mi",  "ne",   "ru",  "sa",  "ti",  "vo",
                                            "ze", "bra", "sto", "quen", "dor", "fil", "gau", "hex"};
    std::string text;
    for (int i = 0; i < 3; ++i, n /= 16) text += syllables[n % 16];
    return text;
  }

  zentak_test::TempDir const folder_;
};

std::string join(std::vector<std::string> const& paths) {
  std::string joined;
  for (std::string const& path : paths) joined += (joined.empty() ? "" : ",") + path;
  return joined;
}

void compile(std::string const& files, std::string const& target, int threads, bool force) {
  nlohmann::json options{{"input_files", files}, {"output_file", target}};
  if (threads > 0) options["threads"] = std::to_string(threads);
  if (force) options["force"] = "true";
  nlohmann::json const result = nlohmann::json::parse(qor::compiler::build_domain(options.dump()));
  if (result["return"] != true) throw std::runtime_error("compile failed: " + result.dump());
}

// The peak resident set since the last reset_peak_rss, in MiB.
void report_rss(benchmark::State& state) {
  state.counters["peak_rss_mb"] = zentak_bench::peak_rss_bytes() / (1024.0 * 1024.0);
}

void BM_FullCompile(benchmark::State& state) {
  zentak_bench::reset_peak_rss();
  Sources sources;
  std::vector<std::string> files = sources.rules();
  files.push_back(sources.lexicons(100000));
  std::string const list = join(files);
  for (auto _ : state) compile(list, sources.target(), static_cast<int>(state.range(0)), true);
  state.counters["entries/s"] =
      benchmark::Counter(100000.0 * state.iterations(), benchmark::Counter::kIsRate);
  report_rss(state);
}
BENCHMARK(BM_FullCompile)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LexiconCompile(benchmark::State& state) {
  zentak_bench::reset_peak_rss();
  Sources sources;
  std::string const file = sources.lexicons(static_cast<int>(state.range(0)));
  for (auto _ : state) compile(file, sources.target(), static_cast<int>(state.range(1)), true);
  state.counters["entries/s"] = benchmark::Counter(
      static_cast<double>(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
  report_rss(state);
}
BENCHMARK(BM_LexiconCompile)
    ->Args({100000, 1})
    ->Args({100000, 4})
    ->Args({155000, 1})
    ->Args({155000, 2})
    ->Args({155000, 4})
    ->Args({155000, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RuleCompile(benchmark::State& state) {
  zentak_bench::reset_peak_rss();
  Sources sources;
  std::string const list = join(sources.rules());
  for (auto _ : state) compile(list, sources.target(), 0, true);
  state.counters["rules/s"] = benchmark::Counter(static_cast<double>(kRules) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
  report_rss(state);
}
BENCHMARK(BM_RuleCompile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IncrementalCompile(benchmark::State& state) {
  Sources sources;
  std::vector<std::string> files = sources.rules();
  files.push_back(sources.lexicons(100000));
  std::string const list = join(files);
  compile(list, sources.target(), 0, true);
  // The peak of the incremental compiles, not of the full build before them.
  zentak_bench::reset_peak_rss();
  for (auto _ : state) {
    state.PauseTiming();
    fs::last_write_time(files.front(), fs::file_time_type::clock::now());
    state.ResumeTiming();
    compile(list, sources.target(), 0, false);
  }
  report_rss(state);
}
BENCHMARK(BM_IncrementalCompile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Load(benchmark::State& state) {
  Sources sources;
  std::vector<std::string> files = sources.rules();
  files.push_back(sources.lexicons(100000));
  // A name no folder of the working directory has: a folder of the domain's
  // name is taken for its sources.
  std::string const name = "generated_domain";
  compile(join(files), sources.target(name), 0, true);
  std::string const folder = fs::path(sources.target(name)).parent_path().string();
  for (auto _ : state) {
    qor::DomainFacade domain(name);
    if (!qor::load_domain(domain, {folder}, name)) throw std::runtime_error("load failed");
  }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeavyRule(benchmark::State& state) {
  Sources sources;
  std::string const file =
      sources.rule(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) compile(file, sources.target(), 0, true);
}
BENCHMARK(BM_HeavyRule)->Args({0, 93})->Args({6, 67})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LineBreaksCompile(benchmark::State& state) {
  Sources sources;
  int const statements = static_cast<int>(state.range(0));
  int const per_statement = static_cast<int>(state.range(1));
  std::string const file = sources.lexicons(statements * per_statement, per_statement,
                                            static_cast<LineBreaks>(state.range(2)));
  for (auto _ : state) compile(file, sources.target(), 0, true);
  state.counters["entries/s"] =
      benchmark::Counter(static_cast<double>(statements) * per_statement * state.iterations(),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LineBreaksCompile)
    ->Args({5000, 1, kNone})
    ->Args({10000, 1, kNone})
    ->Args({20000, 1, kNone})
    ->Args({40000, 1, kNone})
    ->Args({40000, 1, kEveryStatement})
    ->Args({1, 40000, kNone})
    ->Args({1, 40000, kEveryEntry})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
