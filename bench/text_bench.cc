// Throughput of the per-code-point text paths: accent and case folding of
// words, and forward UTF-8 walking, over about 1 MB of mixed-script text.

#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/normalize.h"
#include "foundation/utf8.h"

namespace {

// Words of several scripts, weighted towards accented Latin, which is what
// the folding is for. The text is drawn from them by a fixed linear
// congruential generator, so every run measures the same bytes.
std::string const& sample_text() {
  // The generator is a linear congruential one, and bits 16 and up of its state pick the word;
  // words are appended with a space until the text reaches 1 MiB, so it ends up to one word and a
  // space past that, which the extra 64 reserved bytes cover.
  static std::string const text = [] {
    char const* const words[] = {
        "Énergie", "über",   "Straße", "façade", "naïve", "Ångström", "crème",  "São",
        "Łódź",    "the",    "and",    "Text",   "42",    "ﬁn",       "½",      "Москва",
        "привет",  "ЁЛКА",   "Αθήνα",  "λόγος",  "ΣΟΦΊΑ", "日本語",   "東京",   "한국어",
        "data",    "Zürich", "ÉCOLE",  "mañana", "K2",    "ǅemal",    "Ⅷ",      "ﬀ",
    };
    // Number of sample words, 32, taken from the array's size.
    constexpr size_t kWordCount = sizeof(words) / sizeof(words[0]);
    std::string result;
    result.reserve((1 << 20) + 64);
    uint32_t state = 12345;
    while (result.size() < (1 << 20)) {
      state = state * 1103515245u + 12345u;
      result += words[(state >> 16) % kWordCount];
      result += ' ';
    }
    return result;
  }();
  return text;
}

// The text ends with a space, so splitting at each space yields every word, the last included, and
// no empty trailing piece.
std::vector<std::string> const& sample_words() {
  static std::vector<std::string> const words = [] {
    std::vector<std::string> result;
    std::string const& text = sample_text();
    size_t start = 0;
    for (size_t space = text.find(' '); space != std::string::npos; space = text.find(' ', start)) {
      result.push_back(text.substr(start, space - start));
      start = space + 1;
    }
    return result;
  }();
  return words;
}

// One call over the whole 1 MiB text, spaces included, per iteration.
template <std::string (*Function)(std::string const&)>
void BM_WholeText(benchmark::State& state) {
  std::string const& text = sample_text();
  for (auto _ : state) benchmark::DoNotOptimize(Function(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

template <std::string (*Function)(std::string const&)>
void BM_Words(benchmark::State& state) {
  std::vector<std::string> const& words = sample_words();
  size_t bytes = 0;
  // Bytes are summed once, outside the loop, and leave out the separating spaces, so rates compare
  // with the whole-text runs by word bytes only.
  for (std::string const& word : words) bytes += word.size();
  for (auto _ : state) {
    for (std::string const& word : words) benchmark::DoNotOptimize(Function(word));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_NextWalk(benchmark::State& state) {
  std::string const& text = sample_text();
  for (auto _ : state) {
    char const* position = text.data();
    char const* const end = position + text.size();
    uint32_t sum = 0;
    while (position != end) sum += qor::string::unicode::next(position, end);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Each function is registered twice, once over the whole text and once word by word, under
// "<function>/text" and "<function>/words".
BENCHMARK_TEMPLATE(BM_WholeText, qor::string::normalize_word)->Name("normalize_word/text");
BENCHMARK_TEMPLATE(BM_Words, qor::string::normalize_word)->Name("normalize_word/words");
BENCHMARK_TEMPLATE(BM_WholeText, qor::string::to_lower)->Name("to_lower/text");
BENCHMARK_TEMPLATE(BM_Words, qor::string::to_lower)->Name("to_lower/words");
BENCHMARK(BM_NextWalk)->Name("unicode_next/text");

}  // namespace
