// Building a lexicon network through the builder's arc interface, and reading
// it back from the network store.
//
// The lexicon is 100,000 generated word:reading entries such as
// "tamorika:tamori+Verb+Past": a word of two to five syllables, its stem
// (the word without its last syllable, or the word itself) and one or two
// tags.
// Each entry becomes one rule of symbol pairs, as the text input would push
// it; the rules are united and the network is built and minimised.
//
//   BM_BuildAndMinimiseLexicon  the builder: rules united, determinised, minimised
//   BM_MinimalAcyclicLexicon    the incremental minimal construction alone, over
//                               the entries' label-pair words (sorted first)
//   BM_BuildLexiconFromLines    the arc lines "word:reading" through build_lexicon,
//                               as zentak_lexicon builds them

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <fst/symbol-table.h>
#include <fst/vector-fst.h>

#include "afst/builder.h"
#include "afst/fsm_store.h"
#include "afst/lexicon_source.h"
#include "afst/minimal_acyclic.h"
#include "afst/store.h"
#include "peak_rss.h"

namespace {

constexpr int kEntries = 100000;

struct Entry {
  std::string word;                  // lower side, one symbol per letter
  std::vector<std::string> reading;  // upper side: letters, then tags
};

// Words of two to five syllables drawn from a fixed pseudo-random sequence,
// each word once; a syllable is a consonant and a vowel.
std::vector<Entry> generate_lexicon(int count) {
  static char const* const kSyllables[] = {"ka", "ki", "ko", "ta", "ti", "to", "ma", "mi",
                                           "mo", "ra", "ri", "ro", "na", "ni", "no", "sa",
                                           "si", "so", "la", "li", "lo", "va", "vi", "vo"};
  static char const* const kTags[][2] = {
      {"+Noun", "+Sg"}, {"+Noun", "+Pl"}, {"+Verb", "+Past"}, {"+Verb", "+Pres"}, {"+Adj", ""}};
  std::mt19937 random(20240601);
  std::unordered_set<std::string> seen;
  std::vector<Entry> lexicon;
  lexicon.reserve(count);
  while (static_cast<int>(lexicon.size()) < count) {
    size_t const syllable_count = 2 + random() % 4;
    std::vector<char const*> syllables;
    std::string word;
    for (size_t s = 0; s < syllable_count; ++s) {
      syllables.push_back(kSyllables[random() % 24]);
      word += syllables.back();
    }
    if (!seen.insert(word).second) continue;
    Entry entry;
    entry.word = word;
    size_t const stem_syllables = syllable_count - (random() % 3 == 0 ? 0 : 1);
    for (size_t s = 0; s < stem_syllables; ++s) {
      for (char const* c = syllables[s]; *c != '\0'; ++c) entry.reading.emplace_back(1, *c);
    }
    for (char const* tag : kTags[random() % 5]) {
      if (*tag != '\0') entry.reading.emplace_back(tag);
    }
    lexicon.push_back(std::move(entry));
  }
  return lexicon;
}

std::vector<Entry> const& lexicon() {
  static std::vector<Entry> const entries = generate_lexicon(kEntries);
  return entries;
}

// One rule per entry, pairing the word's letters with the reading's symbols
// position by position; the shorter side is padded with epsilon.
void add_entries(qor::afst::Builder& builder, std::vector<Entry> const& entries) {
  std::string const eps = "eps";
  std::string letter(1, ' ');
  for (Entry const& entry : entries) {
    builder.open_rule();
    size_t const length = std::max(entry.word.size(), entry.reading.size());
    for (size_t i = 0; i < length; ++i) {
      std::string const* lower = &eps;
      if (i < entry.word.size()) {
        letter[0] = entry.word[i];
        lower = &letter;
      }
      builder.pushArc(*lower, i < entry.reading.size() ? entry.reading[i] : eps);
    }
    builder.close_rule();
  }
}

void BM_BuildAndMinimiseLexicon(benchmark::State& state) {
  std::vector<Entry> const& entries = lexicon();
  int states = 0;
  for (auto _ : state) {
    auto builder = std::make_shared<qor::afst::Builder>();
    add_entries(*builder, entries);
    builder->applyUnion(0);
    fst::StdVectorFst* const built = builder->build(true);
    states = built->NumStates();
    benchmark::DoNotOptimize(built);
  }
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(entries.size()),
                                                 benchmark::Counter::kIsIterationInvariantRate);
  state.counters["states"] = states;
  state.counters["peak_rss"] = benchmark::Counter(
      zentak_bench::peak_rss_bytes(), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}
BENCHMARK(BM_BuildAndMinimiseLexicon)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MinimalAcyclicLexicon(benchmark::State& state) {
  std::vector<Entry> const& entries = lexicon();
  int states = 0;
  for (auto _ : state) {
    fst::SymbolTable lower, upper;
    lower.AddSymbol("eps");
    upper.AddSymbol("eps");
    std::vector<std::vector<std::uint64_t>> words;
    words.reserve(entries.size());
    for (Entry const& entry : entries) {
      std::vector<std::uint64_t> word;
      size_t const length = std::max(entry.word.size(), entry.reading.size());
      for (size_t i = 0; i < length; ++i) {
        std::string const in = i < entry.word.size() ? std::string(1, entry.word[i]) : "eps";
        std::string const& out = i < entry.reading.size() ? entry.reading[i] : "eps";
        word.push_back(qor::afst::pair_label(static_cast<std::uint32_t>(lower.AddSymbol(in)),
                                             static_cast<std::uint32_t>(upper.AddSymbol(out))));
      }
      words.push_back(std::move(word));
    }
    std::sort(words.begin(), words.end());
    qor::afst::MinimalAcyclicBuilder builder;
    for (auto const& word : words) builder.add(word, 1);
    fst::StdVectorFst built;
    qor::afst::to_vector_fst(std::move(builder).finish(), qor::afst::pair_label(0, 0), &built);
    states = built.NumStates();
    benchmark::DoNotOptimize(built.Start());
  }
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(entries.size()),
                                                 benchmark::Counter::kIsIterationInvariantRate);
  state.counters["states"] = states;
  state.counters["peak_rss"] = benchmark::Counter(
      zentak_bench::peak_rss_bytes(), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}
BENCHMARK(BM_MinimalAcyclicLexicon)->Unit(benchmark::kMillisecond);

void BM_BuildLexiconFromLines(benchmark::State& state) {
  std::vector<std::string> lines;
  for (Entry const& entry : lexicon()) {
    std::string line = entry.word + ":";
    for (std::string const& symbol : entry.reading) {
      line += symbol.size() == 1 ? symbol : "[" + symbol + "]";
    }
    lines.push_back(std::move(line));
  }
  int states = 0;
  for (auto _ : state) {
    std::shared_ptr<fst::StdVectorFst> const built = qor::afst::build_lexicon(lines);
    states = built->NumStates();
  }
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines.size()),
                                                 benchmark::Counter::kIsIterationInvariantRate);
  state.counters["states"] = states;
  state.counters["peak_rss"] = benchmark::Counter(
      zentak_bench::peak_rss_bytes(), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}
BENCHMARK(BM_BuildLexiconFromLines)->Unit(benchmark::kMillisecond);

// The store file for the read benchmark, removed when the program ends.
class StoredLexicon {
 public:
  StoredLexicon()
      : path_(std::filesystem::temp_directory_path() /
              ("zentak_network_build_bench_" + std::to_string(::getpid()) + ".dom")) {
    std::filesystem::remove(path_);
    auto builder = std::make_shared<qor::afst::Builder>();
    add_entries(*builder, lexicon());
    builder->applyUnion(0);
    db_ = qor::afst::serialization::open_shared_db(path_.string());
    qor::afst::serialization::create_cbf_table(db_.get());
    qor::afst::serialization::store_fsm(builder, db_, "lexicon:bench", {{"entries", "100000"}});
    payload_bytes_ =
        qor::afst::serialization::get_binary_data(db_.get(), "lexicon:bench").second.size();
  }
  ~StoredLexicon() {
    db_.reset();
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }

  std::shared_ptr<sqlite3> const& db() const { return db_; }
  size_t payload_bytes() const { return payload_bytes_; }

 private:
  std::filesystem::path path_;
  std::shared_ptr<sqlite3> db_;
  size_t payload_bytes_ = 0;
};

void BM_ReadLexiconFromStore(benchmark::State& state) {
  static StoredLexicon const stored;
  int states = 0;
  for (auto _ : state) {
    std::shared_ptr<fst::StdVectorFst> const net =
        qor::afst::serialization::get_fsm(stored.db(), "lexicon:bench");
    states = net->NumStates();
    benchmark::DoNotOptimize(net.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stored.payload_bytes()));
  state.counters["payload_bytes"] = static_cast<double>(stored.payload_bytes());
  state.counters["states"] = states;
}
BENCHMARK(BM_ReadLexiconFromStore)->Unit(benchmark::kMillisecond);

}  // namespace
