// Sentence splitting and tokenization of plain text: the character-level
// splitter with the test language's word rules, abbreviations and measures
// over about 1 MB of generated English-like text (capitalised sentences of
// about 15 words with commas, numbers, amounts and "Mr."). Each iteration
// analyses a fresh copy of the text into a fresh document.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "api/handles.h"
#include "document/analyzer.h"
#include "document/annotation.h"
#include "document/blackboard.h"
#include "engine/engine.h"
#include "foundation/options.h"
#include "support/tiny_dapset_copy.h"

namespace {

namespace fs = std::filesystem;

// Seed 42 makes every run produce the same text. The loop stops only after a whole sentence, so
// the result is at least `size` bytes long and ends at a sentence boundary. The extra 200 bytes
// reserved give room for that last sentence's overshoot.
std::string generate_text(std::size_t size) {
  static char const* const kWords[] = {
      "the",    "market", "report", "said",   "company", "growth",  "year",   "people",
      "city",   "water",  "policy", "early",  "small",   "between", "during", "against",
      "public", "system", "change", "number", "morning", "office",  "school", "river"};
  static char const* const kNames[] = {"Smith", "Jones", "Taylor", "Brown", "London", "Paris"};
  std::mt19937 random(42);
  std::string text;
  text.reserve(size + 200);
  while (text.size() < size) {
    // 10 + random() % 11 gives 10 to 20 words per sentence.
    int const words = 10 + static_cast<int>(random() % 11);
    for (int i = 0; i < words; ++i) {
      std::string word;
      // Of the 20 picks, 0 gives a title and name (not as the first word, where it falls through
      // to a common word). 1 gives a number from 0 to 1999, 2 an amount from $1 to $90 with an
      // optional "bn", 3 a bare name, and the other 16 a common word.
      unsigned const pick = random() % 20;
      if (i > 0 && pick == 0) {
        // The % 6 here and % 24 below match the sizes of kNames and kWords, so each index stays in
        // range.
        word = "Mr. " + std::string(kNames[random() % 6]);
      } else if (pick == 1) {
        word = std::to_string(random() % 2000);
      } else if (pick == 2) {
        word = "$" + std::to_string(random() % 90 + 1) + (random() % 2 ? "bn" : "");
      } else if (pick == 3) {
        word = kNames[random() % 6];
      } else {
        word = kWords[random() % 24];
      }
      // Only letters change under toupper, so a sentence starting with a number or "$" keeps its
      // first character.
      if (i == 0) word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
      text += word;
      // About one gap in nine gets a comma, and no separator follows the last word.
      if (i + 1 < words) text += (random() % 9 == 0) ? ", " : " ";
    }
    // About one sentence in fifteen ends with a question mark and a newline instead of ". ".
    text += (random() % 15 == 0) ? "?\n" : ". ";
  }
  return text;
}

// The test installation copied into a temporary root (the engine writes its
// rule cache beside the rules).
struct Installation {
  Installation() {
    // The process id in the directory name keeps concurrent runs apart.
    root = fs::temp_directory_path() / ("zentak_bench_" + std::to_string(::getpid()));
    zentak_test::copy_tiny_dapset(root / "dapset");
    auto options = std::make_shared<qor::Options>();
    options->add("root_path", root.string());
    engine = std::make_shared<qor::Engine>(options);
  }
  ~Installation() {
    // The engine is released before its root is removed, because it writes its rule cache there.
    engine.reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  fs::path root;
  std::shared_ptr<qor::Engine> engine;
};

void BM_SplitAndTokenize(benchmark::State& state) {
  Installation installation;
  qor::api::Analyzer handle(installation.engine, installation.engine->get_language_module("tiny"),
                            std::make_shared<qor::Options>());
  std::string const original = generate_text(1 << 20);
  std::string text;
  std::size_t tokens = 0;
  for (auto _ : state) {
    // Copying the text and building the document are paused, so the timing covers only
    // text_to_annotations_v2.
    state.PauseTiming();
    text = original;
    auto blackboard = std::make_unique<qor::Blackboard>(&handle, nullptr, nullptr, 0);
    blackboard->set_analyzer(qor::get_analyzer(&handle));
    state.ResumeTiming();
    handle.get()->text_to_annotations_v2(*blackboard, text.data(), text.size());
    state.PauseTiming();
    // Tokens are counted untimed on every iteration; since the text is identical each time, the
    // last count stands for all.
    tokens = 0;
    for (qor::Annotation& sentence : *blackboard->annotations) {
      for (qor::Annotation& member : static_cast<qor::Sentence&>(sentence).annotations) {
        if (member.type == qor::Annotation::kToken) ++tokens;
      }
    }
    // Destroying the document while paused keeps its teardown out of the figures.
    blackboard.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * original.size()));
  state.counters["tokens"] = static_cast<double>(tokens);
  // kIsRate divides the total token count by the elapsed time.
  state.counters["tokens/s"] = benchmark::Counter(
      static_cast<double>(tokens) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SplitAndTokenize)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
