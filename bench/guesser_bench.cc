// The guesser over misspelt words, as it runs on every unknown word of a
// document.
//
// The lexicon is 100,000 generated words of two to five syllables
// ("tamorika:tamorika[+Noun]"); the guesser transducer accepts the same words
// and outputs them as they are. Both are built from text lines by the
// project's lexicon builder. The misspelt words are 10,000 lexicon words with
// one random edit after the first character: a deletion, a transposition of
// two different neighbours, an insertion or a substitution.
//
// Counters: words per second; "guessed", the share of words that get
// readings; "steps_mean" and "steps_max", the arcs the search examines per
// word (against GuesserLookupSession::kMaxSteps); "cut_short", words whose
// search the limits cut short.

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

#include "afst/afst.h"
#include "afst/guesser_lookup.h"
#include "afst/guesser_session.h"
#include "afst/lexicon_source.h"

namespace {

constexpr int kEntries = 100000;
constexpr int kMisspelt = 10000;

std::vector<std::string> generate_words(int count) {
  static char const* const kSyllables[] = {"ka", "ki", "ko", "ta", "ti", "to", "ma", "mi",
                                           "mo", "ra", "ri", "ro", "na", "ni", "no", "sa",
                                           "si", "so", "la", "li", "lo", "va", "vi", "vo"};
  std::mt19937 random(20240601);
  std::unordered_set<std::string> seen;
  std::vector<std::string> words;
  words.reserve(count);
  while (static_cast<int>(words.size()) < count) {
    size_t const syllables = 2 + random() % 4;
    std::string word;
    for (size_t s = 0; s < syllables; ++s) word += kSyllables[random() % 24];
    if (seen.insert(word).second) words.push_back(word);
  }
  return words;
}

std::string misspell(std::string word, std::mt19937& random) {
  static char const kLetters[] = "abcdefghijklmnopqrstuvwxyz";
  size_t const position = 1 + random() % (word.size() - 1);
  switch (random() % 4) {
    case 0:
      word.erase(position, 1);
      break;
    case 1:
      if (position + 1 < word.size() && word[position] != word[position + 1]) {
        std::swap(word[position], word[position + 1]);
      } else {
        std::swap(word[position - 1], word[position]);
      }
      break;
    case 2:
      word.insert(position, 1, kLetters[random() % 26]);
      break;
    default:
      word[position] = kLetters[random() % 26];
      break;
  }
  return word;
}

struct Data {
  std::shared_ptr<qor::afst::AFst> guesser;
  std::shared_ptr<qor::afst::AFst> lexicon;
  std::vector<std::string> misspelt;
};

const Data& data() {
  static Data const built = [] {
    static char const* const kTags[] = {"[+Noun]", "[+Verb]", "[+Adj]"};
    std::vector<std::string> const words = generate_words(kEntries);
    std::vector<std::string> guesser_lines;
    std::vector<std::string> lexicon_lines;
    guesser_lines.reserve(words.size());
    lexicon_lines.reserve(words.size());
    for (size_t i = 0; i < words.size(); ++i) {
      guesser_lines.push_back(words[i] + ":" + words[i]);
      lexicon_lines.push_back(words[i] + ":" + words[i] + kTags[i % 3]);
    }
    Data d;
    d.guesser = std::make_shared<qor::afst::AFst>(qor::afst::build_lexicon(guesser_lines));
    d.lexicon = std::make_shared<qor::afst::AFst>(qor::afst::build_lexicon(lexicon_lines));
    std::mt19937 random(7);
    for (int i = 0; i < kMisspelt; ++i) {
      d.misspelt.push_back(misspell(words[random() % words.size()], random));
    }
    return d;
  }();
  return built;
}

void BM_GuessMisspeltWords(benchmark::State& state) {
  const Data& d = data();
  qor::afst::GuesserLookup guesser(d.guesser, d.lexicon, nullptr);
  size_t guessed = 0;
  for (auto _ : state) {
    guessed = 0;
    for (const std::string& word : d.misspelt) {
      std::vector<std::string> readings = guesser.up(word);
      guessed += !readings.empty();
      benchmark::DoNotOptimize(readings);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.misspelt.size()));
  state.counters["guessed"] = static_cast<double>(guessed) / d.misspelt.size();

  // The search effort per word, outside the timed loop.
  qor::afst::GuesserLookupSession session(d.guesser);
  uint64_t total = 0;
  uint64_t most = 0;
  int cut_short = 0;
  for (const std::string& word : d.misspelt) {
    session.lookup(word);
    total += session.steps();
    most = std::max(most, session.steps());
    cut_short += session.cut_short();
  }
  state.counters["steps_mean"] = static_cast<double>(total) / d.misspelt.size();
  state.counters["steps_max"] = static_cast<double>(most);
  state.counters["cut_short"] = cut_short;
}
BENCHMARK(BM_GuessMisspeltWords)->Unit(benchmark::kMillisecond);

}  // namespace
