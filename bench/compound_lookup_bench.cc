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

}  // namespace
