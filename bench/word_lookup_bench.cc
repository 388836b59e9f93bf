// Whole-word lookups (WordLookup::up) and prefix lookups over a generated
// 100,000-word lexicon.
//
// The lexicon is morphology-like: 25,000 stems of two or three syllables,
// each with four of eight endings, so words share their stems as prefixes and
// their endings as suffixes. A word has one to three readings (an ending such
// as "en" is both a plural noun and an infinitive). It is built from arc
// lines with the project's lexicon builder (minimised over symbol pairs),
// written in OpenFst's format and read back, as a language module loads it.
//
// The queries are 1,000,000 words drawn from the lexicon plus 200,000 words
// it does not hold (20% more), shuffled.
//
// Counters: lookups/s; network_bytes, the heap taken by the network read
// back; afst_bytes, the heap the AFst adds (its symbol and arc tables);
// states and arcs of the network.

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>
#include <fst/vector-fst.h>

#include "afst/afst.h"
#include "afst/lexicon_source.h"
#include "afst/word_lookup.h"

namespace {

constexpr int kStems = 25000;
constexpr int kEndingsPerStem = 4;
constexpr int kKnownQueries = 1000000;
constexpr int kUnknownQueries = kKnownQueries / 5;

struct Ending {
  const char* text;
  std::vector<const char*> tags;  // one reading per entry
};

const std::vector<Ending>& endings() {
  static const std::vector<Ending> list = {
      {"", {"+Nn+Sg"}},
      {"en", {"+Nn+Pl", "+Verb+Inf"}},
      {"er", {"+Nn+Sg+Agent", "+Adj+Comp"}},
      {"es", {"+Nn+Sg+Gen"}},
      {"ung", {"+Nn+Sg+Abstr"}},
      {"te", {"+Verb+Past+Sg1", "+Verb+Past+Sg3", "+Adj+Sg"}},
      {"lich", {"+Adj"}},
      {"st", {"+Verb+Pres+Sg2"}},
  };
  return list;
}

std::string random_syllables(std::mt19937& random, int count) {
  static const char* const kOnsets[] = {"b", "d", "f", "g", "h", "k", "l", "m", "n", "p",
                                        "r", "s", "t", "w", "z", "sch", "st", "br", "kr", "pf"};
  static const char* const kVowels[] = {"a", "e", "i", "o", "u", "au", "ei", "\xC3\xA4",
                                        "\xC3\xB6", "\xC3\xBC"};
  std::string word;
  for (int i = 0; i < count; ++i) {
    word += kOnsets[random() % 20];
    word += kVowels[random() % 10];
  }
  return word;
}

struct Corpus {
  std::vector<std::string> lines;
  std::vector<std::string> queries;
  size_t entries = 0;
};

const Corpus& corpus() {
  static const Corpus data = [] {
    Corpus c;
    std::mt19937 random(20240611);
    std::unordered_set<std::string> words;
    std::vector<std::string> lexicon_words;
    std::unordered_set<std::string> stems;
    while (static_cast<int>(stems.size()) < kStems) {
      std::string const stem = random_syllables(random, 2 + static_cast<int>(random() % 2));
      if (!stems.insert(stem).second) continue;
      std::vector<size_t> chosen(endings().size());
      for (size_t i = 0; i < chosen.size(); ++i) chosen[i] = i;
      std::shuffle(chosen.begin(), chosen.end(), random);
      for (int e = 0; e < kEndingsPerStem; ++e) {
        Ending const& ending = endings()[chosen[e]];
        std::string const word = stem + ending.text;
        if (!words.insert(word).second) continue;
        lexicon_words.push_back(word);
        for (const char* tags : ending.tags) {
          c.lines.push_back(word + ":" + stem + "[" + tags + "]");
        }
      }
    }
    c.entries = lexicon_words.size();
    for (int i = 0; i < kKnownQueries; ++i) {
      c.queries.push_back(lexicon_words[random() % lexicon_words.size()]);
    }
    for (int i = 0; i < kUnknownQueries;) {
      std::string word = random_syllables(random, 2 + static_cast<int>(random() % 3));
      if (words.count(word) != 0) continue;
      c.queries.push_back(std::move(word));
      ++i;
    }
    std::shuffle(c.queries.begin(), c.queries.end(), random);
    return c;
  }();
  return data;
}

size_t heap_in_use() { return mallinfo2().uordblks; }

struct Loaded {
  std::shared_ptr<qor::afst::AFst> afst;
  size_t network_bytes = 0;
  size_t afst_bytes = 0;
  size_t states = 0;
  size_t arcs = 0;
};

// The lexicon as a language module has it: read from its file form.
const Loaded& loaded() {
  static const Loaded data = [] {
    std::stringstream file;
    {
      auto const built = qor::afst::build_lexicon(corpus().lines);
      built->Write(file, fst::FstWriteOptions("lexicon"));
    }
    Loaded l;
    size_t const before = heap_in_use();
    std::shared_ptr<fst::StdVectorFst> network(
        fst::StdVectorFst::Read(file, fst::FstReadOptions("lexicon")));
    size_t const with_network = heap_in_use();
    l.afst = std::make_shared<qor::afst::AFst>(network);
    l.network_bytes = with_network - before;
    l.afst_bytes = heap_in_use() - with_network;
    l.states = network->NumStates();
    for (int s = 0; s < network->NumStates(); ++s) l.arcs += network->NumArcs(s);
    return l;
  }();
  return data;
}

void report_network(benchmark::State& state) {
  Loaded const& l = loaded();
  state.counters["network_bytes"] =
      benchmark::Counter(static_cast<double>(l.network_bytes), benchmark::Counter::kDefaults,
                         benchmark::Counter::kIs1024);
  state.counters["afst_bytes"] =
      benchmark::Counter(static_cast<double>(l.afst_bytes), benchmark::Counter::kDefaults,
                         benchmark::Counter::kIs1024);
  state.counters["states"] = static_cast<double>(l.states);
  state.counters["arcs"] = static_cast<double>(l.arcs);
  state.counters["entries"] = static_cast<double>(corpus().entries);
}

void BM_WordLookupUp(benchmark::State& state) {
  std::vector<std::string> const& queries = corpus().queries;
  qor::afst::WordLookup lookup(loaded().afst, nullptr);
  size_t readings = 0;
  for (auto _ : state) {
    readings = 0;
    for (std::string const& word : queries) readings += lookup.up(word).size();
    benchmark::DoNotOptimize(readings);
  }
  state.counters["lookups/s"] = benchmark::Counter(static_cast<double>(queries.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
  state.counters["readings"] = static_cast<double>(readings);
  report_network(state);
}
BENCHMARK(BM_WordLookupUp)->Unit(benchmark::kMillisecond);

// The same words as the start of a text ("word rest of text"), as the domain
// lexicons are asked.
void BM_PrefixLookup(benchmark::State& state) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < corpus().queries.size(); i += 10) {
    texts.push_back(corpus().queries[i] + " und so weiter");
  }
  qor::afst::WordLookup lookup(loaded().afst, nullptr);
  size_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (std::string const& text : texts) {
      matches += lookup.up(text.data(), text.data() + text.size(), {}).size();
    }
    benchmark::DoNotOptimize(matches);
  }
  state.counters["lookups/s"] = benchmark::Counter(static_cast<double>(texts.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
  state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(BM_PrefixLookup)->Unit(benchmark::kMillisecond);

}  // namespace
