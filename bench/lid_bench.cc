// Language identification (LIDStore::identify_language and
// identify_language_sections) over generated 10 KB texts.
//
// The model: three languages of 2,000 words each, generated from syllables
// (so the languages share letters and some words), with weights falling from
// 10 to 1 by rank; the lines are built into a transducer as "lid.fst" is.
// The texts, about 10 KB each, are sentences of capitalised first words,
// commas and full stops; one word in five is unknown to the model:
// - clear: words of one language, decided early after 250 scored words;
// - mixed: the i-th word of one language followed by the i-th of another,
//   equal votes that no early check decides, so the whole text is scanned
//   (the end of the text then decides by the counts);
// - sections: ten paragraphs in alternating languages, separated by blank
//   lines, each identified in full.
//
// Counters: texts/s (items) and MB/s (bytes); words_scored of the first
// text, and for the mixed texts whether it was detected.

#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>
#include <fst/vector-fst.h>

#include "afst/afst.h"
#include "afst/lexicon_source.h"
#include "foundation/options.h"
#include "language/lid_store.h"

namespace {

constexpr int kLanguages = 3;
constexpr int kWordsPerLanguage = 2000;
constexpr std::size_t kTextBytes = 10 * 1024;
constexpr int kTexts = 16;
char const* const kCodes[kLanguages] = {"EN", "DE", "FR"};

std::string random_word(std::mt19937& random) {
  static char const* const kOnsets[] = {"b", "d", "f", "g", "h", "k", "l", "m", "n", "p",
                                        "r", "s", "t", "w", "z", "sch", "st", "br", "tr", "ch"};
  static char const* const kVowels[] = {"a", "e", "i", "o", "u", "ou", "ei", "\xC3\xA9",
                                        "\xC3\xB6", "\xC3\xBC"};
  std::string word;
  int const syllables = 1 + static_cast<int>(random() % 3);
  for (int i = 0; i < syllables; ++i) {
    word += kOnsets[random() % 20];
    word += kVowels[random() % 10];
  }
  return word;
}

// "word:[eps]...[eps][EN7]": the vote is the output of the word's last arc,
// so the network reads a word deterministically and branches only at its
// end, where a word of several languages has several votes.
std::string vote_line(std::string const& word, char const* code, int weight) {
  std::string line = word + ":";
  for (auto i = word.begin(); i != word.end(); ++i) {
    if ((static_cast<unsigned char>(*i) & 0xC0) != 0x80) line += "[eps]";
  }
  return line + "[" + code + std::to_string(weight) + "]";
}

struct Corpus {
  std::vector<std::string> words[kLanguages];  // by rank
  std::vector<std::string> unknown;
  std::shared_ptr<qor::afst::AFst> model;
};

Corpus const& corpus() {
  static Corpus const data = [] {
    Corpus c;
    std::mt19937 random(20261212);
    std::unordered_set<std::string> seen;
    std::vector<std::string> lines;
    for (int language = 0; language < kLanguages; ++language) {
      while (static_cast<int>(c.words[language].size()) < kWordsPerLanguage) {
        std::string word = random_word(random);
        if (!seen.insert(kCodes[language] + word).second) continue;
        int const rank = static_cast<int>(c.words[language].size());
        int const weight = 10 - rank * 9 / kWordsPerLanguage;
        lines.push_back(vote_line(word, kCodes[language], weight));
        c.words[language].push_back(std::move(word));
      }
    }
    while (c.unknown.size() < 500) {
      std::string word = random_word(random) + "x";
      if (seen.insert(word).second) c.unknown.push_back(std::move(word));
    }
    c.model = std::make_shared<qor::afst::AFst>(qor::afst::build_lexicon(lines));
    return c;
  }();
  return data;
}

// Appends sentences of the words that `next_word` gives until `text` holds
// `bytes` more bytes; one word in five is unknown.
template <typename NextWord>
void append_sentences(std::string& text, std::size_t bytes, std::mt19937& random,
                      NextWord next_word) {
  std::size_t const goal = text.size() + bytes;
  int position = 0;
  while (text.size() < goal) {
    std::string word = random() % 5 == 0 ? corpus().unknown[random() % corpus().unknown.size()]
                                         : next_word();
    if (position == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    text += word;
    ++position;
    if (position == 12) {
      text += ". ";
      position = 0;
    } else {
      text += position % 5 == 0 ? ", " : " ";
    }
  }
}

// A Zipf-like rank: small ranks are frequent.
int draw_rank(std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0, 1);
  double const u = unit(random);
  return static_cast<int>(u * u * u * kWordsPerLanguage) % kWordsPerLanguage;
}

std::vector<std::string> make_texts(int kind) {
  std::mt19937 random(7 + kind);
  std::vector<std::string> texts;
  for (int t = 0; t < kTexts; ++t) {
    std::string text;
    int const first = t % kLanguages;
    int const second = (t + 1) % kLanguages;
    if (kind == 0) {
      append_sentences(text, kTextBytes, random,
                       [&] { return corpus().words[first][draw_rank(random)]; });
    } else if (kind == 1) {
      int pending = -1;
      append_sentences(text, kTextBytes, random, [&] {
        if (pending >= 0) {
          std::string const& word = corpus().words[second][pending];
          pending = -1;
          return word;
        }
        pending = draw_rank(random);
        return corpus().words[first][pending];
      });
    } else {
      for (int paragraph = 0; paragraph < 10; ++paragraph) {
        int const language = paragraph % 2 == 0 ? first : second;
        append_sentences(text, kTextBytes / 10 - 2, random,
                         [&] { return corpus().words[language][draw_rank(random)]; });
        text += "\n\n";
      }
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

template <typename Identify>
void run(benchmark::State& state, std::vector<std::string> const& texts, Identify identify) {
  qor::lid::LIDStore store(corpus().model, nullptr);
  std::size_t bytes = 0;
  for (std::string const& text : texts) bytes += text.size();
  for (auto _ : state) {
    for (std::string const& text : texts) benchmark::DoNotOptimize(identify(store, text));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

auto const identify = [](qor::lid::LIDStore& store, std::string const& text) {
  return store.identify_language(text.data(), text.size());
};

void BM_LidClearText(benchmark::State& state) {
  static std::vector<std::string> const texts = make_texts(0);
  run(state, texts, identify);
  qor::lid::LIDStore store(corpus().model, nullptr);
  state.counters["words_scored"] = identify(store, texts[0]).word_count;
}
BENCHMARK(BM_LidClearText);

void BM_LidFullScan(benchmark::State& state) {
  static std::vector<std::string> const texts = make_texts(1);
  run(state, texts, identify);
  qor::lid::LIDStore store(corpus().model, nullptr);
  auto const result = identify(store, texts[0]);
  state.counters["words_scored"] = result.word_count;
  state.counters["detected"] = result.detected;
}
BENCHMARK(BM_LidFullScan);

void BM_LidSections(benchmark::State& state) {
  static std::vector<std::string> const texts = make_texts(2);
  run(state, texts, [](qor::lid::LIDStore& store, std::string const& text) {
    return store.identify_language_sections(text.data(), text.size());
  });
}
BENCHMARK(BM_LidSections);

}  // namespace
