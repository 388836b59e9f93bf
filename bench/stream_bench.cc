// Rendering a document as the literal and the normalised literal stream,
// which the domain lexicon lookup does for every document it processes.

#include <cstdint>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "document/annotation.h"
#include "document/text_stream.h"

namespace {

constexpr int kTokens = 10000;
constexpr int kTokensPerSentence = 20;

// Mostly lower-case ASCII words, with capitals, accented letters and
// punctuation at the rates of ordinary European text.
char const* const kWords[] = {"The", "committee", "met", "in", "Zürich", "on", "Tuesday", ",",
                              "and", "the", "café", "owners", "agreed", "to", "réduire", "prices",
                              ".", "-", "New", "York"};

std::unique_ptr<qor::AnnotationCollection> make_document() {
  auto document = std::make_unique<qor::AnnotationCollection>();
  std::uint32_t offset = 0;
  qor::Sentence* sentence = nullptr;
  for (int t = 0; t < kTokens; ++t) {
    if (t % kTokensPerSentence == 0) {
      sentence = new qor::Sentence(offset, offset);
      document->push_back(sentence);
    }
    std::string const word = kWords[t % (sizeof kWords / sizeof *kWords)];
    auto const end = offset + static_cast<std::uint32_t>(word.size());
    sentence->annotations.push_back(new qor::Token(word, offset, end));
    offset = end + 1;
  }
  return document;
}

void render(benchmark::State& state, qor::text_stream_type type) {
  auto const document = make_document();
  for (auto _ : state) {
    auto info = qor::get_annotation_buffer(*document, type);
    benchmark::DoNotOptimize(info.text.data());
  }
  // Reported as items_per_second: tokens rendered per second.
  state.SetItemsProcessed(state.iterations() * kTokens);
}

void BM_LiteralStream(benchmark::State& state) { render(state, qor::literal); }
void BM_NormalizedLiteralStream(benchmark::State& state) { render(state, qor::normalized_literal); }

BENCHMARK(BM_LiteralStream);
BENCHMARK(BM_NormalizedLiteralStream);

}  // namespace
