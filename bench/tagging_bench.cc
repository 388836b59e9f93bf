// The stages after the dictionary lookup over a generated document of 6000
// tokens in sentences of 8 to 30 words: each word of a 3000-word vocabulary
// has one to four readings among 40 parts of speech, as a lexicon gives
// them.
//
//   BM_Disambiguate    compound pruning and the postagger walk: a postagger
//                      of one scored path per part of speech and 200 paths
//                      that look at the next token's part of speech
//   BM_HmmTagging      the hidden-Markov tagger: a model with emissions for
//                      every reading, start and transition probabilities for
//                      every part of speech and pair
//   BM_JsonDocument    reading the document back from its results JSON
//
// Readings are restored before each iteration (outside the timing), since
// both stages remove readings.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "afst/afst.h"
#include "afst/lexicon_source.h"
#include "api/handles.h"
#include "document/annotation.h"
#include "document/blackboard.h"
#include "engine/engine.h"
#include "engine/json_document.h"
#include "foundation/options.h"
#include "foundation/pos_table.h"
#include "language/disambiguation.h"
#include "language/hmm_tagger.h"
#include "language/language_module.h"
#include "language/lookup_chain.h"
#include "support/tiny_dapset_copy.h"

namespace {

namespace fs = std::filesystem;

// Upper bound on the tag set: only part-of-speech names containing '-' are taken, in the order the
// table yields them, so the set can be smaller than 40.
constexpr std::size_t kTags = 40;
constexpr std::size_t kWords = 3000;
constexpr std::size_t kTokens = 6000;

// One vocabulary word: the literal "w<index>" and the tags of its readings, which may repeat a tag
// since tags are drawn with replacement.
struct Word {
  std::string literal;
  std::vector<std::string> tags;
};

// The vocabulary, the document's word sequence (cut into sentences) and the
// resources, all from one seed.
struct Corpus {
  // Every value comes from one mt19937 seeded with 11, so each run builds the same corpus;
  // reordering any of the draws below changes the vocabulary, model, postagger and sentences.
  Corpus() {
    std::mt19937 random(11);
    for (auto const& entry : qor::language::pos_table::data()) {
      if (tags.size() < kTags && entry.first.find('-') != std::string::npos) tags.push_back(entry.first);
    }
    std::uniform_int_distribution<std::size_t> tag(0, tags.size() - 1);
    std::uniform_int_distribution<int> readings(1, 4);
    std::uniform_real_distribution<float> probability(1e-4f, 1e-1f);
    for (std::size_t w = 0; w < kWords; ++w) {
      Word word{"w" + std::to_string(w), {}};
      // One to four readings; the same tag may be drawn twice for a word.
      for (int r = readings(random); r > 0; --r) word.tags.push_back(tags[tag(random)]);
      // Emission keys join the literal and tag with "^^", e.g. "w17^^" followed by the tag; a
      // repeated tag overwrites its earlier probability.
      for (std::string const& t : word.tags) model.emission[word.literal + "^^" + t] = probability(random);
      words.push_back(std::move(word));
    }
    for (std::string const& from : tags) {
      // Start probabilities are keyed by pos_table id; transitions cover every ordered pair
      // including a tag to itself, so 40 tags give 1600 entries.
      model.start[qor::language::pos_table::id(from)] = probability(random);
      for (std::string const& to : tags) {
        model.transition[qor::core::hmm::detail::make_transition_id(
            qor::language::pos_table::id(from), qor::language::pos_table::id(to))] = probability(random);
      }
    }
    std::vector<std::string> lines;
    // One scored line per tag, with the score cycling 0 to 6: the tag at index 9 gets "[#2]".
    for (std::size_t t = 0; t < tags.size(); ++t) lines.push_back(tags[t] + ":[#" + std::to_string(t % 7) + "]");
    for (int i = 0; i < 200; ++i) {
      // 200 lines of a tag, the escaped "\<+p1>" context and a second tag, scored 1 to 5 by i % 5
      // + 1 (i = 7 gives "[#3]"); both tags are random, so pairs can repeat.
      lines.push_back(tags[tag(random)] + "\\<+p1>" + tags[tag(random)] + ":[#" + std::to_string(i % 5 + 1) + "]");
    }
    // Compiled once and shared: every blackboard made by Installation::document points at this
    // same postagger.
    postagger = std::make_shared<qor::afst::AFst>(qor::afst::build_lexicon(lines));
    std::uniform_int_distribution<std::size_t> pick(0, kWords - 1);
    std::uniform_int_distribution<std::size_t> length(8, 30);
    // Whole sentences of 8 to 30 word indices are added until the total reaches kTokens, so the
    // last one can push the count up to 29 past it.
    for (std::size_t n = 0; n < kTokens;) {
      std::vector<std::size_t> sentence(length(random));
      for (std::size_t& w : sentence) w = pick(random);
      n += sentence.size();
      sentences.push_back(std::move(sentence));
    }
  }

  std::vector<std::string> tags;
  std::vector<Word> words;
  std::vector<std::vector<std::size_t>> sentences;
  qor::core::hmm::Resource model;
  std::shared_ptr<qor::afst::AFst> postagger;
};

// Function-local static: the corpus is built on first use and shared by all three benchmarks.
Corpus const& corpus() {
  static Corpus const instance;
  return instance;
}

// The tiny installation's "tinytag" in a temporary root, with the corpus's
// model in place of its own.
struct Installation {
  // Copies the tiny installation into a per-process temporary root, makes an engine over it and
  // overwrites the "tinytag" module's hidden-Markov model with the corpus's before the analyzer
  // handle is made from that module.
  Installation() {
    root = fs::temp_directory_path() / ("zentak_tagging_bench_" + std::to_string(::getpid()));
    zentak_test::copy_tiny_dapset(root / "dapset");
    auto options = std::make_shared<qor::Options>();
    options->add("root_path", root.string());
    engine = std::make_shared<qor::Engine>(options);
    auto module = engine->get_language_module("tinytag");
    module->data->hmm = corpus().model;
    handle = std::make_unique<qor::api::Analyzer>(engine, module, std::make_shared<qor::Options>());
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~Installation() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // Each call builds a fresh document: per sentence a zero-length "Sentence" concept, one token
  // per word separated by one space, and an EndOfStream at its end; offsets run on across
  // sentences, e.g. "w5 w12" puts w5 at 0 to 2, w12 at 3 to 6 and the next word at 7.
  std::unique_ptr<qor::Blackboard> document() {
    auto blackboard = std::make_unique<qor::Blackboard>(handle.get(), nullptr, nullptr, 0);
    blackboard->set_analyzer(qor::get_analyzer(handle.get()));
    // The corpus postagger replaces whatever the analyzer's morph data held, so BM_Disambiguate
    // walks the generated paths.
    blackboard->morph_data->postagger = corpus().postagger;
    std::uint32_t offset = 0;
    for (auto const& words : corpus().sentences) {
      auto* sentence = new qor::Sentence(offset, offset);
      sentence->annotations.push_back(new qor::Concept("Sentence", offset, offset));
      for (std::size_t w : words) {
        std::string const& literal = corpus().words[w].literal;
        sentence->annotations.push_back(
            new qor::Token(literal, offset, offset + static_cast<std::uint32_t>(literal.size())));
        offset += static_cast<std::uint32_t>(literal.size()) + 1;
      }
      // The end includes the trailing space, and the next sentence starts at that same offset.
      sentence->end_offset = offset;
      sentence->annotations.push_back(new qor::EndOfStream(offset));
      blackboard->annotations->push_back(sentence);
    }
    return blackboard;
  }

  fs::path root;
  std::shared_ptr<qor::Engine> engine;
  std::unique_ptr<qor::api::Analyzer> handle;
};

// Static, so the temporary root lives until program exit and is then removed by the destructor.
Installation& installation() {
  static Installation instance;
  return instance;
}

// Gives every token its readings again, weighing 1/n each.
void restore_readings(qor::Blackboard& blackboard) {
  // Walks the blackboard's sentences in step with the corpus's, which holds only while the
  // document keeps the order and one Token per word that document() gave it; concepts and
  // EndOfStream are skipped.
  auto sentence = corpus().sentences.begin();
  for (qor::Annotation& annotation : *blackboard.annotations) {
    auto word = sentence->begin();
    for (qor::Annotation& member : static_cast<qor::Sentence&>(annotation).annotations) {
      if (member.type != qor::Annotation::kToken) continue;
      auto& token = static_cast<qor::Token&>(member);
      token.morph_data.clear();
      auto const& tags = corpus().words[*word++].tags;
      // Equal weights: a word with three readings gives each 1/3.
      for (std::string const& tag : tags) token.morph_data.emplace_back(tag, token.literal, 1.0 / tags.size());
    }
    ++sentence;
  }
}

void BM_Disambiguate(benchmark::State& state) {
  auto const blackboard = installation().document();
  for (auto _ : state) {
    state.PauseTiming();
    restore_readings(*blackboard);
    state.ResumeTiming();
    // Compound pruning runs before the postagger walk, on the readings just restored.
    qor::auto_disambiguate(*blackboard);
    qor::disambiguate(*blackboard);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kTokens));
}
BENCHMARK(BM_Disambiguate)->Unit(benchmark::kMillisecond);

void BM_HmmTagging(benchmark::State& state) {
  auto const blackboard = installation().document();
  for (auto _ : state) {
    state.PauseTiming();
    restore_readings(*blackboard);
    state.ResumeTiming();
    qor::core::hmm::execute(*blackboard);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kTokens));
}
BENCHMARK(BM_HmmTagging)->Unit(benchmark::kMillisecond);

// The corpus as results JSON.
std::string results_json() {
  // Each sentence is [1, begin, end, records]; a concept record is [2, begin, end, name, ...] and
  // a token record [3, begin, end, literal, ["p"], readings], each reading being [literal, tag,
  // "f"].
  nlohmann::json sentences = nlohmann::json::array();
  std::uint32_t offset = 0;
  for (auto const& words : corpus().sentences) {
    // Every sentence opens with a zero-length "Sentence" concept at its start offset.
    nlohmann::json records = nlohmann::json::array({{2, offset, offset, "Sentence"}});
    std::uint32_t const begin = offset;
    for (std::size_t w : words) {
      Word const& word = corpus().words[w];
      nlohmann::json readings = nlohmann::json::array();
      for (std::string const& tag : word.tags) readings.push_back({word.literal, tag, "f"});
      auto const end = offset + static_cast<std::uint32_t>(word.literal.size());
      records.push_back({3, offset, end, word.literal, {"p"}, readings});
      // Picks by vocabulary index, not position: every occurrence of w0, w10, w20 and so on also
      // gets a "Concept" record with the attribute "k" holding ["v"].
      if (w % 10 == 0) records.push_back({2, offset, end, "Concept", {{"k", {"v"}}}});
      offset = end + 1;
    }
    // The sentence's end lies past its last word's trailing space, as in Installation::document.
    sentences.push_back({1, begin, offset, records});
  }
  return nlohmann::json{{"language", "tinytag"}, {"id", "bench"}, {"sentences", sentences}}.dump();
}

void BM_JsonDocument(benchmark::State& state) {
  std::string const json = results_json();
  for (auto _ : state) {
    state.PauseTiming();
    // The blackboard is made and later freed with timing paused, so only json_to_annotations_v2 is
    // measured.
    auto blackboard = std::make_unique<qor::Blackboard>(installation().handle.get(), nullptr, nullptr, 0);
    blackboard->set_analyzer(qor::get_analyzer(installation().handle.get()));
    state.ResumeTiming();
    qor::json_to_annotations_v2(*blackboard, json.data(), json.size());
    benchmark::DoNotOptimize(blackboard->sentences.data());
    state.PauseTiming();
    blackboard.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kTokens));
  // Bytes per second are counted over the whole JSON string, sentence records and attributes
  // included.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}
BENCHMARK(BM_JsonDocument)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
