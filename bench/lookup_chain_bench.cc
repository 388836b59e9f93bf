// Readings per token through a document's lookup chain: the chain's
// `lookup` of the token text, then the reading import
// (assign_afst_results_token_obj) onto the token, as sentence analysis does
// for every token.
//
// The chain is one plain lookup over a generated lexicon of 100,000 entries
// (argument 0), or the same lookup with the property "nf" appended to every
// result (argument 1). The lexicon is English-like: 19,000 stems of one to
// three syllables, each with five forms (base, -s, -ed, -ing, -er) of one or
// two readings in the label syntax of the lexicon resources
// ("walk+V-Pres+3+Sg"), plus 5,000 two-stem compounds with compound labels
// ("#dog+Nn-Sg#house+Nn-Sg").
//
//   Misses  every lexicon word once per round, the document's cache emptied
//           before each round: a transducer walk and a cache insertion each.
//   Hits    the same words with all of them cached: a hash lookup and a copy;
//           also over the first 1,000 words only, a small document
//           vocabulary.
//   Stream  1,000,000 tokens of one document, 80% drawn from the lexicon
//           with a word-frequency skew (Zipf, exponent 1) and 20% words it
//           does not hold, cache emptied before each round; counter
//           hit_ratio is the share of tokens answered from the cache.
//
// Counter tokens/s is per core (the benchmark runs on one thread).

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "afst/afst.h"
#include "afst/lexicon_source.h"
#include "api/handles.h"
#include "document/annotation.h"
#include "document/blackboard.h"
#include "document/lookup_cache.h"
#include "foundation/options.h"
#include "language/language_module.h"
#include "language/lookup_chain.h"
#include "language/reading_import.h"

namespace {

constexpr int kStems = 19000;
constexpr int kCompounds = 5000;
constexpr int kStreamTokens = 1000000;
constexpr int kUnknownPercent = 20;

struct Form {
  char const* suffix;
  std::vector<char const*> tags;  // one reading each
};

std::vector<Form> const& forms() {
  static std::vector<Form> const list = {
      {"", {"+Nn-Sg", "+V-Pres"}},
      {"s", {"+Nn-Pl", "+V-Pres+3+Sg"}},
      {"ed", {"+V-Past"}},
      {"ing", {"+V-PrPart", "+Nn-Sg+Ger"}},
      {"er", {"+Nn-Sg+Agent"}},
  };
  return list;
}

std::string random_stem(std::mt19937& random) {
  static char const* const kOnsets[] = {"b", "c", "d", "f", "g", "h", "j", "k", "l", "m", "n",
                                        "p", "r", "s", "t", "v", "w", "br", "cl", "st", "tr"};
  static char const* const kVowels[] = {"a", "e", "i", "o", "u", "ea", "oo"};
  static char const* const kCodas[] = {"", "n", "r", "t", "ck", "ll", "nd"};
  std::string stem;
  int const syllables = 1 + static_cast<int>(random() % 3);
  for (int i = 0; i < syllables; ++i) {
    stem += kOnsets[random() % 21];
    stem += kVowels[random() % 7];
  }
  return stem + kCodas[random() % 7];
}

struct Corpus {
  std::vector<std::string> lines;
  std::vector<std::string> words;   // every lexicon word once, shuffled
  std::vector<std::string> stream;  // the document's tokens
};

Corpus const& corpus() {
  static Corpus const data = [] {
    Corpus c;
    std::mt19937 random(17);
    std::unordered_set<std::string> known;
    std::vector<std::string> stems;
    while (static_cast<int>(stems.size()) < kStems) {
      std::string const stem = random_stem(random);
      bool fresh = true;
      for (Form const& form : forms()) fresh = fresh && known.count(stem + form.suffix) == 0;
      if (!fresh) continue;
      stems.push_back(stem);
      for (Form const& form : forms()) {
        std::string const word = stem + form.suffix;
        known.insert(word);
        c.words.push_back(word);
        for (char const* tags : form.tags) c.lines.push_back(word + ":" + stem + "[" + tags + "]");
      }
    }
    for (int i = 0; i < kCompounds;) {
      std::string const& first = stems[random() % stems.size()];
      std::string const& second = stems[random() % stems.size()];
      std::string const word = first + second;
      if (!known.insert(word).second) continue;
      c.words.push_back(word);
      // The label goes on the last character, as the label of any other
      // word ends there; on the first it would give the start state one
      // arc per compound.
      std::string upper;
      for (std::size_t k = 1; k < word.size(); ++k) upper += "[eps]";
      c.lines.push_back(word + ":" + upper + "[#" + first + "+Nn-Sg#" + second + "+Nn-Sg]");
      ++i;
    }
    std::shuffle(c.words.begin(), c.words.end(), random);

    // Zipf over the shuffled words: rank r is drawn with weight 1/r.
    std::vector<double> weights(c.words.size());
    for (std::size_t r = 0; r < weights.size(); ++r) weights[r] = 1.0 / static_cast<double>(r + 1);
    std::discrete_distribution<std::size_t> rank(weights.begin(), weights.end());
    while (static_cast<int>(c.stream.size()) < kStreamTokens) {
      if (static_cast<int>(random() % 100) < kUnknownPercent) {
        std::string word = random_stem(random) + "q";  // no lexicon word has a "q"
        c.stream.push_back(std::move(word));
      } else {
        c.stream.push_back(c.words[rank(random)]);
      }
    }
    return c;
  }();
  return data;
}

std::shared_ptr<qor::afst::AFst> const& lexicon() {
  static auto const afst =
      std::make_shared<qor::afst::AFst>(qor::afst::build_lexicon(corpus().lines));
  return afst;
}

// A document attached to a language whose main chain is the one lookup.
class Document {
 public:
  explicit Document(bool nf) {
    auto module = std::make_shared<qor::LanguageModule>();
    module->name = "bench";
    module->data = std::make_shared<qor::LanguageModuleData>();
    module->data->config =
        std::make_shared<nlohmann::json>(nlohmann::json{{"tokenizer_locale", "en"}});
    qor::core::MorphDataDescriptor descriptor;
    descriptor.type = qor::core::kLookupPlain;
    descriptor.lexicon = lexicon();
    if (nf) descriptor.properties = "+nf";
    module->data->morph_chain.push_back(descriptor);
    handle_ = std::make_unique<qor::api::Analyzer>(nullptr, module,
                                                   std::make_shared<qor::Options>());
    blackboard_ = std::make_unique<qor::Blackboard>(handle_.get(), nullptr, nullptr, 0);
    blackboard_->set_analyzer(qor::get_analyzer(handle_.get()));
  }

  qor::core::MorphData const& chain() const { return *blackboard_->morph_data; }
  void clear_cache() { blackboard_->lookup_cache->clear(); }
  bool cached(std::string const& word) const {
    return blackboard_->lookup_cache->lookup(word) != nullptr;
  }

  // The readings of every word of `words` on `token`; the number of words
  // found.
  std::size_t analyse(std::vector<std::string> const& words, qor::Token& token) const {
    std::size_t found = 0;
    for (std::string const& word : words) {
      std::vector<std::string> const labels = chain().lookup(word);
      qor::assign_afst_results_token_obj(token, labels);
      found += labels.empty() ? 0 : 1;
    }
    return found;
  }

 private:
  std::unique_ptr<qor::api::Analyzer> handle_;
  std::unique_ptr<qor::Blackboard> blackboard_;
};

void report(benchmark::State& state, std::size_t tokens) {
  state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens),
                                                  benchmark::Counter::kIsIterationInvariantRate);
  state.counters["entries"] = static_cast<double>(corpus().words.size());
}

void BM_ChainMisses(benchmark::State& state) {
  Document document(state.range(0) != 0);
  qor::Token token("", 0, 0);
  std::size_t found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    document.clear_cache();
    state.ResumeTiming();
    found = document.analyse(corpus().words, token);
  }
  if (found != corpus().words.size()) state.SkipWithError("a lexicon word was not found");
  report(state, corpus().words.size());
}
BENCHMARK(BM_ChainMisses)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Second argument: how many distinct words the document has (all of the
// lexicon, or a vocabulary whose cache entries stay in the processor caches).
void BM_ChainHits(benchmark::State& state) {
  Document document(state.range(0) != 0);
  std::vector<std::string> const words(
      corpus().words.begin(), corpus().words.begin() + static_cast<long>(state.range(1)));
  qor::Token token("", 0, 0);
  document.analyse(words, token);
  std::size_t found = 0;
  for (auto _ : state) found = document.analyse(words, token);
  if (found != words.size()) state.SkipWithError("a lexicon word was not found");
  report(state, words.size());
}
BENCHMARK(BM_ChainHits)
    ->ArgsProduct({{0, 1}, {1000, kStems * 5 + kCompounds}})
    ->Unit(benchmark::kMillisecond);

void BM_ChainStream(benchmark::State& state) {
  Document document(state.range(0) != 0);
  qor::Token token("", 0, 0);
  // One untimed round that asks the cache before each token.
  std::size_t hits = 0;
  for (std::string const& word : corpus().stream) {
    hits += document.cached(word) ? 1 : 0;
    qor::assign_afst_results_token_obj(token, document.chain().lookup(word));
  }
  for (auto _ : state) {
    state.PauseTiming();
    document.clear_cache();
    state.ResumeTiming();
    benchmark::DoNotOptimize(document.analyse(corpus().stream, token));
  }
  report(state, corpus().stream.size());
  state.counters["hit_ratio"] =
      static_cast<double>(hits) / static_cast<double>(corpus().stream.size());
}
BENCHMARK(BM_ChainStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
