// Concept insertion, which runs for every capture of every kept rule match:
// new concepts, updates of an existing concept (a rule matching again in a
// later pass over a changed sentence) and refused matches.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "api/handles.h"
#include "document/blackboard.h"
#include "domain/concept_collector.h"
#include "domain/domain_facade.h"
#include "foundation/options.h"

namespace {

constexpr std::size_t kTokens = 40;

// A document of one sentence of kTokens five-letter tokens, applying a
// domain that knows the concept "Pair".
class Document {
 public:
  Document()
      : text_(kTokens * 6, ' '),
        handle_(nullptr, nullptr, qor::convert_string_to_api_options("{}")),
        blackboard_(&handle_, nullptr, nullptr, 0) {
    blackboard_.text = text_.c_str();
    blackboard_.text_length = text_.size();
    auto domain = std::make_shared<qor::DomainFacade>("bench.dom");
    domain->concept_names = {{"Pair", 7}};
    blackboard_.set_current_domain(domain);
    reset();
  }

  // A fresh sentence without concepts but its own.
  void reset() {
    blackboard_.annotations = std::make_shared<qor::AnnotationCollection>();
    blackboard_.sentences.clear();
    tokens_.clear();
    auto const end = static_cast<std::uint32_t>(kTokens * 6 - 1);
    auto* sentence = new qor::Sentence(0, end);
    auto* sentence_concept = new qor::Concept("Sentence", 0, end);
    sentence->annotations.push_back(sentence_concept);
    for (std::uint32_t t = 0; t < kTokens; ++t) {
      auto* token = new qor::Token("token", t * 6, t * 6 + 5);
      sentence->annotations.push_back(token);
      tokens_.push_back(token);
    }
    auto* marker = new qor::EndAnnotation(end);
    marker->add(sentence_concept);
    sentence_concept->end_annotation = marker;
    sentence->annotations.push_back(marker);
    sentence->annotations.push_back(new qor::EndOfStream(end));
    blackboard_.annotations->push_back(sentence);
    blackboard_.sentences.emplace_back(0, qor::SentenceInfo(sentence));
  }

  qor::Concept* insert(std::string const& uri, std::string const& attributes, std::size_t first,
                       std::size_t last) {
    return (*blackboard_.collector)(qor::RawPtrIterator(tokens_[first]),
                                    qor::RawPtrIterator(tokens_[last]->next), uri, attributes,
                                    nullptr, "bench:1");
  }

 private:
  std::string const text_;
  qor::api::Analyzer handle_;
  qor::Blackboard blackboard_;
  std::vector<qor::Token*> tokens_;
};

std::string const kPair = "Pair";
std::string const kAttributes = R"(@canonical="a pair";kind="bench")";

// Twenty new concepts over the token pairs of a fresh sentence.
void BM_InsertNewConcepts(benchmark::State& state) {
  Document document;
  for (auto _ : state) {
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
    for (std::size_t t = 0; t + 1 < kTokens; t += 2)
      benchmark::DoNotOptimize(document.insert(kPair, kAttributes, t, t + 1));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kTokens / 2));
}
BENCHMARK(BM_InsertNewConcepts);

// The same matches again: each updates its concept.
void BM_UpdateExistingConcepts(benchmark::State& state) {
  Document document;
  for (std::size_t t = 0; t + 1 < kTokens; t += 2) document.insert(kPair, kAttributes, t, t + 1);
  for (auto _ : state) {
    for (std::size_t t = 0; t + 1 < kTokens; t += 2)
      benchmark::DoNotOptimize(document.insert(kPair, kAttributes, t, t + 1));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kTokens / 2));
}
BENCHMARK(BM_UpdateExistingConcepts);

// Matches inside a longer concept of their URI, all refused.
void BM_RefuseNestedMatches(benchmark::State& state) {
  Document document;
  document.insert(kPair, "", 0, kTokens - 1);
  for (auto _ : state) {
    for (std::size_t t = 1; t + 1 < kTokens; t += 2)
      benchmark::DoNotOptimize(document.insert(kPair, "", t, t + 1));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kTokens / 2 - 1));
}
BENCHMARK(BM_RefuseNestedMatches);

}  // namespace
