// Writing a whole analysed document as results JSON, with byte and with
// code-point offsets, and as internal results. The document (about 1 MB of
// text) is built directly: sentences of 8-30 tokens, each token with 1-3
// readings of 0-2 features, every tenth token a compound of two components,
// 5% of the words with multi-byte letters, and a concept with 1-3 attributes
// every six tokens, half of them exported. Reports bytes of JSON written per
// second and the heap allocations per token (counted by replacing the global
// operator new), which should be only the output buffer's growth.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "api/handles.h"
#include "api/internal_results_json.h"
#include "api/results_json.h"
#include "document/annotation.h"
#include "document/blackboard.h"
#include "document/offset_table.h"
#include "foundation/options.h"

namespace {

// Counts every call of the replaced global operator new below, from any code in the program;
// write_document reads it before and after its timed loop and takes the difference.
std::atomic<std::int64_t> allocations{0};

}  // namespace

// Not inlined, so that the compiler never pairs free() with the new
// expressions of the library's headers.
__attribute__((noinline)) void* operator new(std::size_t size) {
  // Relaxed order is enough: only the total matters, and it is read on the benchmark's thread
  // after the loop.
  allocations.fetch_add(1, std::memory_order_relaxed);
  // A zero-byte request is turned into one byte so that it still gets its own block from malloc;
  // when malloc fails, the throw keeps operator new's contract of never returning null.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// Both forms free with std::free to match the malloc above; the sized form ignores the size.
__attribute__((noinline)) void operator delete(void* block) noexcept { std::free(block); }
__attribute__((noinline)) void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

namespace {

// One MiB; the constructor adds whole sentences until the text reaches this, so the text ends at
// it or somewhat past it.
constexpr std::size_t kTextBytes = 1 << 20;

// Lower-case words of 2-10 letters; every twentieth has one two-byte letter.
std::vector<std::string> make_vocabulary(std::mt19937& random) {
  // Each entry is two bytes and replaces one one-byte letter, so a word that gets one grows by a
  // byte.
  static char const* const kWide[] = {"\xc3\xa4", "\xc3\xb6", "\xc3\xbc", "\xc3\x9f", "\xc3\xa9"};
  std::vector<std::string> words;
  for (int i = 0; i < 5000; ++i) {
    std::string word;
    // random() % 9 gives 0 to 8, so a word has 2 to 10 letters.
    int const letters = 2 + static_cast<int>(random() % 9);
    for (int l = 0; l < letters; ++l) word += static_cast<char>('a' + random() % 26);
    // Words 0, 20, 40 and so on, 250 of the 5000, get one letter replaced at a random position.
    if (i % 20 == 0) word.replace(random() % word.size(), 1, kWide[random() % 5]);
    words.push_back(word);
  }
  return words;
}

qor::MorphData make_reading(std::mt19937& random, std::string const& stem) {
  static char const* const kPos[] = {"Nn", "Vb", "Adj", "Prop", "Adv"};
  static char const* const kFeatures[] = {"+pl", "+sg", "+past", "_x", "+gen"};
  qor::MorphData reading(kPos[random() % 5], stem, 1.0);
  // random() % 3 gives 0, 1 or 2 features, each drawn from the list.
  for (int f = static_cast<int>(random() % 3); f > 0; --f)
    reading.features.push_back(kFeatures[random() % 5]);
  return reading;
}

class Document {
 public:
  // Members are built in declaration order, so text_ and handle_ exist before blackboard_ takes
  // handle_'s address; the benchmark's options go to the blackboard, while the handle gets empty
  // ones.
  explicit Document(char const* options)
      : handle_(nullptr, nullptr, qor::convert_string_to_api_options("{}")),
        blackboard_(&handle_, qor::convert_string_to_api_options(options), nullptr, 0) {
    // A fixed seed, so every case writes the same document.
    std::mt19937 random(7);
    std::vector<std::string> const words = make_vocabulary(random);
    blackboard_.language = "en";
    while (text_.size() < kTextBytes) add_sentence(random, words);
    // Set only after the loop: text_ keeps growing while sentences are added, and its buffer can
    // move.
    blackboard_.text = text_.c_str();
    blackboard_.text_length = text_.size();
    blackboard_.offset_table = qor::generate_offset_mappings(text_.data(), text_.size());
  }

  qor::Blackboard& blackboard() { return blackboard_; }
  std::int64_t tokens() const { return tokens_; }

 private:
  void add_sentence(std::mt19937& random, std::vector<std::string> const& words) {
    static char const* const kKeys[] = {"canonical", "gender", "kind", "_rule", "inherit_x"};
    // 8 to 30 tokens per sentence.
    int const count = 8 + static_cast<int>(random() % 23);
    auto const begin = static_cast<std::uint32_t>(text_.size());
    auto* sentence = new qor::Sentence(begin, begin);
    auto* sentence_concept = new qor::Concept("Sentence", begin, begin);
    sentence->annotations.push_back(sentence_concept);
    qor::Concept* open = nullptr;
    std::uint32_t end = begin;
    for (int t = 0; t < count; ++t, ++tokens_) {
      std::string const& word = words[random() % words.size()];
      auto const token_begin = static_cast<std::uint32_t>(text_.size());
      // A concept starts at tokens 0, 6, 12 and so on; those at multiples of 12 are "Person" with
      // the import flag, half of all concepts. Its end is 0 until close sets it.
      if (t % 6 == 0) {
        open = new qor::Concept(t % 12 == 0 ? "Person" : "Thing", token_begin, 0);
        if (t % 12 == 0) open->state.set(qor::Concept::import);
        for (int a = 1 + static_cast<int>(random() % 3); a > 0; --a)
          open->add(kKeys[random() % 5], words[random() % words.size()], qor::kSharedIfAny);
        sentence->annotations.push_back(open);
      }
      text_ += word;
      end = static_cast<std::uint32_t>(text_.size());
      text_ += ' ';
      auto* token = new qor::Token(word, token_begin, end);
      if (random() % 4 == 0) token->properties.insert("init-cap");
      if (random() % 8 == 0) token->properties.insert("nf");
      for (int r = 1 + static_cast<int>(random() % 3); r > 0; --r)
        token->morph_data.push_back(make_reading(random, word));
      // tokens_ counts across the whole document, so this is every tenth token overall; e.g.
      // "tamor" splits at 2 into components "ta" and "mor".
      if (tokens_ % 10 == 0) {
        qor::MorphData& compound = token->morph_data.front();
        compound.components.push_back(make_reading(random, word.substr(0, word.size() / 2)));
        compound.components.push_back(make_reading(random, word.substr(word.size() / 2)));
      }
      sentence->annotations.push_back(token);
      // A concept closes after its sixth token or at the sentence's last one; with 8 tokens the
      // concepts cover tokens 0-5 and 6-7.
      if (t % 6 == 5 || t == count - 1) close(sentence, open, end);
    }
    // The sentence concept closes last, so its end marker follows all the others; its end excludes
    // the trailing space.
    close(sentence, sentence_concept, end);
    sentence->end_offset = end;
    sentence->annotations.push_back(new qor::EndOfStream(end));
    blackboard_.annotations->push_back(sentence);
  }

  // Links the concept and its end marker both ways and places the marker in the sentence.
  static void close(qor::Sentence* sentence, qor::Concept* concept, std::uint32_t end) {
    concept->end_offset = end;
    auto* marker = new qor::EndAnnotation(end);
    marker->add(concept);
    concept->end_annotation = marker;
    sentence->annotations.push_back(marker);
  }

  std::string text_;
  qor::api::Analyzer handle_;
  qor::Blackboard blackboard_;
  std::int64_t tokens_ = 0;
};

template <void (*Write)(qor::Blackboard&, std::ostream&)>
void write_document(benchmark::State& state, char const* options) {
  Document document(options);
  std::int64_t bytes = 0;
  // Taken after the document is built, so only allocations during the loop count, such as each
  // iteration's stream buffer growth.
  std::int64_t const before = allocations.load();
  for (auto _ : state) {
    std::ostringstream out;
    Write(document.blackboard(), out);
    bytes += static_cast<std::int64_t>(out.tellp());
    benchmark::DoNotOptimize(out);
  }
  double const allocated = static_cast<double>(allocations.load() - before);
  state.SetBytesProcessed(bytes);
  state.counters["json_bytes"] =
      static_cast<double>(bytes) / static_cast<double>(state.iterations());
  state.counters["tokens"] = static_cast<double>(document.tokens());
  // E.g. 40 allocations per iteration over 40,000 tokens gives 0.001.
  state.counters["allocs_per_token"] =
      allocated / static_cast<double>(state.iterations()) / static_cast<double>(document.tokens());
}

void BM_ResultsJson(benchmark::State& state) {
  write_document<qor::stream_json_api_format>(state, "{}");
}
BENCHMARK(BM_ResultsJson)->Unit(benchmark::kMillisecond);

void BM_ResultsJsonUnicodeOffsets(benchmark::State& state) {
  write_document<qor::stream_json_api_format>(state, R"({"unicode_offset":"true"})");
}
BENCHMARK(BM_ResultsJsonUnicodeOffsets)->Unit(benchmark::kMillisecond);

void BM_InternalResultsJson(benchmark::State& state) {
  write_document<qor::stream_internal_results_json_format>(state, "{}");
}
BENCHMARK(BM_InternalResultsJson)->Unit(benchmark::kMillisecond);

}  // namespace
