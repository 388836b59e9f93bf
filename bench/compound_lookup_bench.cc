// Compound lookup over a German-like lexicon.
//
// The lexicon is 20,000 generated components such as "hausbern:hausbern[+Nn]":
// two or three syllables (a consonant cluster, a vowel and a coda, "haus",
// "tür", "bern"), with a noun, adjective or verb tag. The words looked up are
// 100,000 compounds of two or three of these components, some joined by a
// linking "s" or "-", written with an initial capital as German nouns are,
// and searched through the lower-casing converter: "Hausbernstürlok".
// The tag lookup reads the same compounds as lower-case hash tags, a third of
// them with a number behind a component: "#hausbern2024stürlok".
// One iteration looks up one word; items per second are lookups per second.
//
// The repetition benchmarks look up one component written n times over,
// "haus" of four analyses as in the tests' sample lexicon, closed by "maus"
// (4^n decompositions, of which a lookup gives at most 64 readings) or by a
// letter that no word reads ("x", none): the searches that used to try every
// route. Their component limit is lifted so that long tokens are searched
// whole; the complexity is fitted over the token's bytes, and peak_rss_mb is
// the process's peak resident set over the run.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "afst/afst.h"
#include "afst/compound_lookup.h"
#include "afst/lexicon_source.h"
#include "afst/lookup.h"
#include "afst/tag_lookup.h"
#include "peak_rss.h"

namespace {

constexpr int kComponents = 20000;
constexpr int kCompounds = 100000;

struct Corpus {
  std::shared_ptr<qor::afst::AFst> lexicon;
  std::vector<std::string> compounds;
  std::vector<std::string> tags;
};

std::string syllable(std::mt19937& random) {
  static char const* const kOnsets[] = {"b", "d", "f", "g", "h", "k", "l", "m", "n", "p",
                                        "r", "s", "t", "w", "z", "br", "fl", "gr", "kr",
                                        "st", "sch", "tr", "pf"};
  static char const* const kVowels[] = {"a", "e", "i", "o", "u", "ä", "ö", "ü", "au", "ei"};
  static char const* const kCodas[] = {"", "n", "r", "l", "m", "s", "t", "ch", "ng", "rt"};
  std::string out = kOnsets[random() % 23];
  out += kVowels[random() % 10];
  out += kCodas[random() % 10];
  return out;
}

const Corpus& corpus() {
  static Corpus const generated = [] {
    static char const* const kTags[] = {"[+Nn]", "[+Nn-Std]", "[+Adj]", "[+Verb]"};
    std::mt19937 random(20261212);
    std::unordered_set<std::string> seen;
    std::vector<std::string> components;
    std::vector<std::string> lines;
    while (static_cast<int>(components.size()) < kComponents) {
      std::string word = syllable(random) + syllable(random);
      if (random() % 3 == 0) word += syllable(random);
      if (!seen.insert(word).second) continue;
      lines.push_back(word + ":" + word + kTags[random() % 4]);
      components.push_back(std::move(word));
    }
    Corpus corpus;
    corpus.lexicon = std::make_shared<qor::afst::AFst>(qor::afst::build_lexicon(lines));
    static char const* const kLinks[] = {"", "", "", "s", "-"};
    for (int i = 0; i < kCompounds; ++i) {
      size_t const parts = 2 + random() % 2;
      std::string compound;
      for (size_t p = 0; p < parts; ++p) {
        if (p > 0) compound += kLinks[random() % 5];
        compound += components[random() % components.size()];
      }
      compound[0] = static_cast<char>(compound[0] - 'a' + 'A');
      corpus.compounds.push_back(std::move(compound));
    }
    for (int i = 0; i < kCompounds; ++i) {
      size_t const parts = 2 + random() % 2;
      std::string tag = "#";
      for (size_t p = 0; p < parts; ++p) {
        tag += components[random() % components.size()];
        if (p == 0 && random() % 3 == 0) tag += std::to_string(random() % 3000);
      }
      corpus.tags.push_back(std::move(tag));
    }
    return corpus;
  }();
  return generated;
}

template <class Lookup>
void run(benchmark::State& state, Lookup& lookup,
         const std::vector<std::string>& words = corpus().compounds) {
  size_t next = 0;
  size_t readings = 0;
  for (auto _ : state) {
    std::vector<std::string> found = lookup.up(words[next]);
    readings += found.size();
    benchmark::DoNotOptimize(found);
    if (++next == words.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["readings_per_lookup"] =
      static_cast<double>(readings) / static_cast<double>(state.iterations());
}

void BM_CompoundLookupV3(benchmark::State& state) {
  qor::afst::CompoundLookupV3 lookup(corpus().lexicon, qor::afst::get_lowercase_converter(),
                                     nlohmann::json::object());
  run(state, lookup);
}
BENCHMARK(BM_CompoundLookupV3)->Iterations(kCompounds)->Unit(benchmark::kMicrosecond);

void BM_CompoundLookupV2(benchmark::State& state) {
  qor::afst::CompoundLookupV2 lookup(corpus().lexicon, qor::afst::get_lowercase_converter());
  run(state, lookup);
}
BENCHMARK(BM_CompoundLookupV2)->Iterations(kCompounds)->Unit(benchmark::kMicrosecond);

void BM_TagLookup(benchmark::State& state) {
  qor::afst::TagLookup lookup(corpus().lexicon, qor::afst::get_lowercase_converter());
  run(state, lookup, corpus().tags);
}
BENCHMARK(BM_TagLookup)->Iterations(kCompounds)->Unit(benchmark::kMicrosecond);

// A lexicon of "haus" in four analyses (one of them read by a character
// class, as in the sample lexicon) and "maus".
const std::shared_ptr<qor::afst::AFst>& repetition_lexicon() {
  static auto const lexicon = std::make_shared<qor::afst::AFst>(qor::afst::build_lexicon(
      std::vector<std::string>{"haus:haus[+Verb]", "haus:haus[+Nn]",
                               "regex:hau[:lower:]:haus[+Nn]", "haus:haus[+Adj]",
                               "maus:maus[+Nn]"}));
  return lexicon;
}

void run_repetition(benchmark::State& state, const std::string& end) {
  qor::afst::CompoundLookupV3 lookup(repetition_lexicon(), qor::afst::get_lowercase_converter(),
                                     nlohmann::json{{"max_components", 1000000}});
  std::string word;
  for (int64_t i = 0; i < state.range(0); ++i) word += "haus";
  word += end;
  zentak_bench::reset_peak_rss();
  size_t readings = 0;
  for (auto _ : state) {
    std::vector<std::string> found = lookup.up(word);
    readings = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.SetComplexityN(static_cast<int64_t>(word.size()));
  state.counters["readings"] = static_cast<double>(readings);
  state.counters["peak_rss_mb"] = zentak_bench::peak_rss_bytes() / 1e6;
}

void BM_CompoundRepetition(benchmark::State& state) { run_repetition(state, "maus"); }
void BM_CompoundRepetitionNoDecomposition(benchmark::State& state) { run_repetition(state, "x"); }

// Sizes that a search trying every route can still run (10: the 44 bytes of
// "haus" x 10 + "maus"), then long ones.
BENCHMARK(BM_CompoundRepetition)->DenseRange(2, 10, 2)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompoundRepetitionNoDecomposition)
    ->DenseRange(2, 10, 2)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
void BM_CompoundRepetitionLong(benchmark::State& state) { run_repetition(state, "maus"); }
void BM_CompoundRepetitionNoDecompositionLong(benchmark::State& state) {
  run_repetition(state, "x");
}
BENCHMARK(BM_CompoundRepetitionLong)
    ->RangeMultiplier(4)
    ->Range(16, 1024)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompoundRepetitionNoDecompositionLong)
    ->Arg(12)  // 49 bytes
    ->RangeMultiplier(4)
    ->Range(16, 1024)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
