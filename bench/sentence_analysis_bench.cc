// The analyzer's road from text to looked-up, repaired sentences over about
// 1 MB of generated text: sentences of 6 to 20 words drawn from the
// benchmark lexicon (tools/zentak_bench_lexicon, Zipf-like ranks) with one
// word in five that the lexicon does not hold, capitalised sentence starts,
// commas, names after "Dr.", apostrophes ("it's", "don't") and quotations.
// The language is the test language's tokenizer and expressions over the
// benchmark lexicon, with a cleaner lookup as its guess chain.
//
//   BM_WholeRoad        text_to_annotations: splitting, tokenization,
//                       dictionary lookup and sentence repair
//   BM_LookupAndRepair  add_dictionary_lookup_information and fix_sentences
//                       alone, on freshly tokenized documents
//
// Each iteration analyses a fresh copy of the text into a fresh document, so
// that its lookup cache starts empty.

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

#include "api/handles.h"
#include "document/analyzer.h"
#include "document/annotation.h"
#include "document/blackboard.h"
#include "engine/engine.h"
#include "foundation/options.h"
#include "language/dictionary_lookup.h"
#include "language/sentence_repair.h"
#include "support/tiny_dapset_copy.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> read_lines(char const* path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lexicon's words (the lower side of its lines) and words it lacks.
struct Vocabulary {
  Vocabulary() {
    std::unordered_set<std::string> seen;
    for (std::string const& line : read_lines(ZENTAK_BENCH_LEXICON_LINES)) {
      std::string const word = line.substr(0, line.find(':'));
      if (seen.insert(word).second) known.push_back(word);
    }
    for (std::string const& query : read_lines(ZENTAK_BENCH_QUERIES)) {
      if (seen.count(query) == 0) unknown.push_back(query);
    }
  }
  std::vector<std::string> known;
  std::vector<std::string> unknown;
};

Vocabulary const& vocabulary() {
  static Vocabulary const words;
  return words;
}

std::string generate_text(std::size_t size) {
  Vocabulary const& words = vocabulary();
  std::mt19937 random(7);
  std::vector<double> weights(words.known.size());
  for (std::size_t r = 0; r < weights.size(); ++r) weights[r] = 1.0 / (static_cast<double>(r) + 3.0);
  std::discrete_distribution<std::size_t> rank(weights.begin(), weights.end());
  std::string text;
  text.reserve(size + 400);
  while (text.size() < size) {
    int const length = 6 + static_cast<int>(random() % 15);
    bool const quoted = random() % 12 == 0;
    if (quoted) text += "\"";
    for (int i = 0; i < length; ++i) {
      std::string word;
      unsigned const pick = random() % 100;
      if (pick < 20) {
        word = words.unknown[random() % words.unknown.size()];
      } else if (pick == 20 && i > 0) {
        word = "Dr. Smith";
      } else if (pick == 21) {
        word = random() % 2 ? "it's" : "don't";
      } else {
        word = words.known[rank(random)];
      }
      if (i == 0) word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
      text += word;
      if (i + 1 < length) text += (random() % 10 == 0) ? ", " : " ";
    }
    text += quoted ? ".\" " : (random() % 20 == 0 ? "?\n" : ". ");
  }
  return text;
}

// The test installation with a language "bench" over the benchmark lexicon,
// in a temporary root (the engine writes its rule cache beside the rules).
struct Installation {
  Installation() {
    root = fs::temp_directory_path() / ("zentak_analysis_bench_" + std::to_string(::getpid()));
    fs::path const dapset = root / "dapset";
    zentak_test::copy_tiny_dapset(dapset);
    fs::copy_file(ZENTAK_BENCH_LEXICON, dapset / "bench.morph");
    std::ofstream(dapset / "bench.language")
        << R"({"tokenizer": "tiny.rules", "abbreviations": "tiny.abbrev",)"
        << R"( "apostrophe": "tiny.apostrophe", "measure": "tiny.measure",)"
        << R"( "morph_chain": [{"file": "bench.morph"}],)"
        << R"( "not_found": [{"lookup": "cleaner", "file": "bench.morph"}]})";
    auto options = std::make_shared<qor::Options>();
    options->add("root_path", root.string());
    engine = std::make_shared<qor::Engine>(options);
    handle = std::make_unique<qor::api::Analyzer>(engine, engine->get_language_module("bench"),
                                                  std::make_shared<qor::Options>());
  }
  ~Installation() {
    handle.reset();
    engine.reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // A document over `text`, which must outlive it.
  std::unique_ptr<qor::Blackboard> document(std::string& text) {
    auto blackboard = std::make_unique<qor::Blackboard>(handle.get(), nullptr, nullptr, 0);
    blackboard->set_analyzer(qor::get_analyzer(handle.get()));
    blackboard->text = text.data();
    blackboard->text_length = text.size();
    return blackboard;
  }

  fs::path root;
  std::shared_ptr<qor::Engine> engine;
  std::unique_ptr<qor::api::Analyzer> handle;
};

std::size_t count_tokens(qor::Blackboard const& blackboard) {
  std::size_t tokens = 0;
  for (qor::Annotation& sentence : *blackboard.annotations) {
    for (qor::Annotation& member : static_cast<qor::Sentence&>(sentence).annotations) {
      if (member.type == qor::Annotation::kToken) ++tokens;
    }
  }
  return tokens;
}

void report(benchmark::State& state, std::size_t bytes, std::size_t tokens) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["tokens"] = static_cast<double>(tokens);
  state.counters["tokens/s"] = benchmark::Counter(
      static_cast<double>(tokens) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

void BM_WholeRoad(benchmark::State& state) {
  Installation installation;
  std::string const original = generate_text(1 << 20);
  std::string text;
  std::size_t tokens = 0;
  for (auto _ : state) {
    state.PauseTiming();
    text = original;
    auto blackboard = installation.document(text);
    state.ResumeTiming();
    installation.handle->get()->text_to_annotations(*blackboard, text.data(), text.size());
    state.PauseTiming();
    tokens = count_tokens(*blackboard);
    blackboard.reset();
    state.ResumeTiming();
  }
  report(state, original.size(), tokens);
}
BENCHMARK(BM_WholeRoad)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_LookupAndRepair(benchmark::State& state) {
  Installation installation;
  std::string const original = generate_text(1 << 20);
  std::string text;
  std::size_t tokens = 0;
  for (auto _ : state) {
    state.PauseTiming();
    text = original;
    auto blackboard = installation.document(text);
    installation.handle->get()->text_to_annotations_v2(*blackboard, text.data(), text.size());
    state.ResumeTiming();
    qor::add_dictionary_lookup_information(*blackboard);
    qor::fix_sentences(blackboard.get());
    state.PauseTiming();
    tokens = count_tokens(*blackboard);
    blackboard.reset();
    state.ResumeTiming();
  }
  report(state, original.size(), tokens);
}
BENCHMARK(BM_LookupAndRepair)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
