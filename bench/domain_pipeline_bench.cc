// A domain run on analysed text, over about 1 MB of generated text and a
// generated domain of about 1,000 rules.
//
// The language: the tiny test language's tokenizer and expressions over a
// generated morphology of 5,000 words (syllable stems, one or two readings),
// with a cleaner lookup for the rest. The text: sentences of 8 to 30 tokens
// of those words drawn with a power-law skew (the word of rank r with weight
// 1/(r+3)), one word in twenty that the morphology lacks, in paragraphs of
// about six sentences. The domain: an encoder for the 2,000 most frequent
// words and 1,000 rules over them, in the namespaces grammar, entities and
// unknown_things: token sequences, gaps, unknown words (property "nf")
// after frequent ones, nested captures, rules on the
// concepts of earlier rules, "$" concepts, filter calls, and ten priority
// groups of ten rules each. Each rule's pre-filter asks for its tokens, so
// most rules run no matcher on most sentences.
//
//   BM_Analysis           the analyzer alone
//   BM_Domain             the domain run alone, on documents analysed before
//   BM_AnalysisAndDomain  both
//   BM_BothThreads        both, on 1, 2 and 4 threads at once sharing one
//                         engine, its domain facade and one pipeline, each
//                         thread on a quarter of the text of its own
//
// tokens/s counts the tokens of the text (over all threads); concepts the
// concepts a document holds after the run, the sentences included.

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fst/vector-fst.h>

#include "afst/lexicon_source.h"
#include "api/handles.h"
#include "document/analyzer.h"
#include "document/annotation.h"
#include "document/blackboard.h"
#include "domain/domain_pipeline.h"
#include "engine/engine.h"
#include "foundation/options.h"
#include "support/domfix/domain_layout.h"
#include "support/tiny_dapset_copy.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWords = 5000;
constexpr int kEncodedWords = 2000;
constexpr int kRules = 1000;

std::string make_word(std::mt19937& random) {
  static char const* const onsets[] = {"b", "br", "c", "ch", "d", "f", "g", "gr", "h", "k", "l",
                                       "m", "n", "p", "pl", "r", "s", "st", "t", "tr", "v", "w"};
  static char const* const vowels[] = {"a", "e", "i", "o", "u", "ai", "ea", "ou"};
  static char const* const codas[] = {"", "", "n", "r", "s", "t", "nd", "st", "ck", "m"};
  std::string word;
  int const syllables = 1 + static_cast<int>(random() % 3);
  for (int s = 0; s < syllables; ++s) {
    word += onsets[random() % std::size(onsets)];
    word += vowels[random() % std::size(vowels)];
    word += codas[random() % std::size(codas)];
  }
  return word;
}

// Words by frequency rank, and words the morphology lacks.
struct Vocabulary {
  Vocabulary() {
    std::mt19937 random(11);
    std::set<std::string> seen;
    while (known.size() < kWords) {
      std::string word = make_word(random);
      if (seen.insert(word).second) known.push_back(word);
    }
    while (unknown.size() < kWords / 10) {
      std::string word = make_word(random) + "x";
      if (seen.insert(word).second) unknown.push_back(word);
    }
  }
  std::vector<std::string> known;
  std::vector<std::string> unknown;
};

Vocabulary const& vocabulary() {
  static Vocabulary const words;
  return words;
}

std::string generate_text(std::size_t size, unsigned seed) {
  Vocabulary const& words = vocabulary();
  std::mt19937 random(seed);
  std::vector<double> weights(words.known.size());
  for (std::size_t r = 0; r < weights.size(); ++r) {
    weights[r] = 1.0 / (static_cast<double>(r) + 3.0);
  }
  std::discrete_distribution<std::size_t> rank(weights.begin(), weights.end());
  std::string text;
  text.reserve(size + 400);
  while (text.size() < size) {
    int const length = 7 + static_cast<int>(random() % 23);  // and the full stop
    for (int i = 0; i < length; ++i) {
      std::string const& word = random() % 20 == 0 ? words.unknown[random() % words.unknown.size()]
                                                   : words.known[rank(random)];
      if (i > 0) text += ' ';
      text += word;
    }
    // Paragraphs of about six sentences.
    text += random() % 6 == 0 ? ".\n" : ". ";
  }
  return text;
}

std::vector<std::string> morphology_lines() {
  std::vector<std::string> lines;
  Vocabulary const& words = vocabulary();
  for (std::size_t r = 0; r < words.known.size(); ++r) {
    std::string const& word = words.known[r];
    lines.push_back(word + ":" + word + "[+Nn-Sg]");
    if (r % 3 == 0) lines.push_back(word + ":" + word + "[+V-Pres]");
  }
  return lines;
}

// "0 1 l0\n1 2 l1\n...\nfinal n" for the labels in order.
std::string chain(std::vector<std::string> const& labels) {
  std::string text;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    text += std::to_string(i) + " " + std::to_string(i + 1) + " " + labels[i] + "\n";
  }
  return text + "final " + std::to_string(labels.size());
}

// The generated domain: rule i captures concept i + 1 (filter calls share
// one concept).
domfix::DomainLayout generate_domain() {
  Vocabulary const& words = vocabulary();
  domfix::DomainLayout layout;
  for (int r = 0; r < kEncodedWords; ++r) {
    domfix::EncoderPath path;
    path.literal = words.known[static_cast<std::size_t>(r)];
    path.id = static_cast<std::uint32_t>(r + 1);
    layout.encoder.push_back(path);
  }
  layout.concepts.emplace();
  std::uint32_t const filter = 3 * kRules + 1;
  (*layout.concepts)["zek::filter"] = qor::compiler::IdInfo{filter};
  std::mt19937 random(5);
  // Frequent words, so that rules match now and then.
  auto const token = [&random](unsigned spread) {
    return "tk:" + std::to_string(1 + random() % spread);
  };
  static char const* const spaces[] = {"grammar", "entities", "unknown_things"};
  for (int i = 0; i < kRules; ++i) {
    std::uint32_t const id = static_cast<std::uint32_t>(i + 1);
    std::string const c = std::to_string(id);
    std::string const a = token(60);
    std::string const b = token(300);
    std::string name = "R" + c;
    std::vector<std::string> labels;
    std::vector<std::string> needed{a, b};
    switch (i % 6) {
      case 0:  // a sequence
        labels = {"cap:" + c, a, b, "capend:" + c};
        break;
      case 1:  // a gap
        labels = {"cap:" + c, a, "short", b, "capend:" + c};
        break;
      case 2:  // an unknown word after a frequent one
        labels = {"cap:" + c, a, "any", "prop:nf", "capend:" + c};
        needed = {a};
        break;
      case 3: {  // nested captures
        std::string const inner = std::to_string(kRules + id);
        (*layout.concepts)["N" + inner] = qor::compiler::IdInfo{kRules + id};
        labels = {"cap:" + c, "cap:" + inner, a, "capend:" + inner, b, "capend:" + c};
        break;
      }
      case 4: {  // the concept of the sequence rule before, as a "$" concept
        name = "$R" + c;
        std::string const earlier = "cn:" + std::to_string(id - 4);
        labels = {"cap:" + c, earlier, a, "capend:" + c};
        needed = {earlier, a};
        break;
      }
      default:  // a filter call over a pair
        name.clear();
        labels = {"cap:" + std::to_string(filter), a, b, "capend:" + std::to_string(filter),
                  "sym:@concept=\"R" + std::to_string(id - 5) + "\""};
        break;
    }
    if (!name.empty()) (*layout.concepts)[name] = qor::compiler::IdInfo{id};
    domfix::RuleLayout rule;
    rule.namespaces = {spaces[i % 3]};
    rule.file = "bench.zek";
    rule.line = i + 1;
    rule.identity = "rule:" + c;
    rule.network = chain(labels);
    rule.bitset = chain(needed);
    if (i >= kRules - 100) {
      rule.namespaces = {"grammar"};
      rule.group = "00000000-0000-0000-0000-00000000000" + std::to_string((i / 10) % 10);
      rule.group_counter = i;
    }
    layout.rules.push_back(rule);
  }
  return layout;
}

// A temporary installation with the language "bench" and the domain
// "bench_domain", made once and shared by every benchmark and thread.
struct Installation {
  Installation() {
    root = fs::temp_directory_path() / ("zentak_domain_bench_" + std::to_string(::getpid()));
    fs::path const dapset = root / "dapset";
    zentak_test::copy_tiny_dapset(dapset);
    qor::afst::build_lexicon(morphology_lines())->Write((dapset / "bench.morph").string());
    std::ofstream(dapset / "bench.language")
        << R"({"tokenizer": "tiny.rules", "abbreviations": "tiny.abbrev",)"
        << R"( "apostrophe": "tiny.apostrophe", "measure": "tiny.measure",)"
        << R"( "morph_chain": [{"file": "bench.morph"}],)"
        << R"( "not_found": [{"lookup": "cleaner", "file": "bench.morph"}]})";
    domfix::write_domain(generate_domain(), dapset / "bench_domain.dom");
    auto options = std::make_shared<qor::Options>();
    options->add("root_path", root.string());
    engine = std::make_shared<qor::Engine>(options);
    handle = std::make_unique<qor::api::Analyzer>(engine, engine->get_language_module("bench"),
                                                  std::make_shared<qor::Options>());
    domain = std::make_unique<qor::Domain>(engine, "bench_domain", nullptr);
  }
  ~Installation() {
    domain.reset();
    handle.reset();
    engine.reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  std::unique_ptr<qor::Blackboard> analyse(std::string const& text) const {
    auto blackboard = std::make_unique<qor::Blackboard>(handle.get(), nullptr, nullptr, 0);
    handle->get()->generate(*blackboard, text.data(), text.size());
    return blackboard;
  }

  fs::path root;
  std::shared_ptr<qor::Engine> engine;
  std::unique_ptr<qor::api::Analyzer> handle;
  std::unique_ptr<qor::Domain> domain;
};

Installation const& installation() {
  static Installation const made;
  return made;
}

struct Counts {
  std::size_t tokens = 0;
  std::size_t concepts = 0;
};

Counts count(qor::Blackboard const& blackboard) {
  Counts counts;
  for (qor::Annotation& sentence : *blackboard.annotations) {
    for (qor::Annotation& member : static_cast<qor::Sentence&>(sentence).annotations) {
      if (member.type == qor::Annotation::kToken) ++counts.tokens;
      if (member.type == qor::Annotation::kConcept) ++counts.concepts;
    }
  }
  return counts;
}

void report(benchmark::State& state, Counts const& counts) {
  std::size_t const tokens = counts.tokens;
  state.counters["tokens"] = static_cast<double>(tokens);
  state.counters["concepts"] = static_cast<double>(counts.concepts);
  state.counters["tokens/s"] = benchmark::Counter(
      static_cast<double>(tokens) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

std::string const& megabyte() {
  static std::string const text = generate_text(1 << 20, 7);
  return text;
}

void BM_Analysis(benchmark::State& state) {
  Installation const& made = installation();
  Counts counts;
  for (auto _ : state) {
    auto blackboard = made.analyse(megabyte());
    state.PauseTiming();
    counts = count(*blackboard);
    blackboard.reset();
    state.ResumeTiming();
  }
  report(state, counts);
}
BENCHMARK(BM_Analysis)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Domain(benchmark::State& state) {
  Installation const& made = installation();
  Counts counts;
  for (auto _ : state) {
    state.PauseTiming();
    auto blackboard = made.analyse(megabyte());
    state.ResumeTiming();
    made.domain->process(*blackboard);
    state.PauseTiming();
    counts = count(*blackboard);
    blackboard.reset();
    state.ResumeTiming();
  }
  report(state, counts);
}
BENCHMARK(BM_Domain)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AnalysisAndDomain(benchmark::State& state) {
  Installation const& made = installation();
  Counts counts;
  for (auto _ : state) {
    auto blackboard = made.analyse(megabyte());
    made.domain->process(*blackboard);
    state.PauseTiming();
    counts = count(*blackboard);
    blackboard.reset();
    state.ResumeTiming();
  }
  report(state, counts);
}
BENCHMARK(BM_AnalysisAndDomain)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Each thread analyses and runs the shared pipeline on a text of its own.
void BM_BothThreads(benchmark::State& state) {
  Installation const& made = installation();
  auto const seed = 100 + static_cast<unsigned>(state.thread_index());
  std::string const text = generate_text(1 << 18, seed);
  Counts counts;
  for (auto _ : state) {
    auto blackboard = made.analyse(text);
    made.domain->process(*blackboard);
    counts = count(*blackboard);
  }
  report(state, counts);
}
BENCHMARK(BM_BothThreads)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->UseRealTime();

}  // namespace
