// The document-model paths that every matcher pass runs: walking the member
// lists of a document while testing nodes against an encoded id, looking up
// and adding concept attributes, and testing attribute conditions.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "document/annotation.h"

namespace {

constexpr std::uint32_t kTokenLabel = 0x10000000;

// `sentences` sentences of 30 tokens, every fifth token carrying one more id
// and a concept over every ten tokens, laid out as language processing and
// insertion leave them.
std::unique_ptr<qor::AnnotationCollection> make_document(int sentences) {
  auto document = std::make_unique<qor::AnnotationCollection>();
  std::uint32_t offset = 0;
  for (int s = 0; s < sentences; ++s) {
    auto* sentence = new qor::Sentence(offset, offset + 30 * 6);
    qor::Concept* open = nullptr;
    for (int t = 0; t < 30; ++t, offset += 6) {
      if (t % 10 == 0) {
        open = new qor::Concept("Group", offset, offset + 10 * 6 - 1);
        open->push(0x20000001);
        sentence->annotations.push_back(open);
      }
      auto* token = new qor::Token("token", offset, offset + 5);
      token->push(kTokenLabel | static_cast<std::uint32_t>(t % 7));
      if (t % 5 == 0) token->push(kTokenLabel | 100);
      sentence->annotations.push_back(token);
      if (t % 10 == 9) {
        auto* end = new qor::EndAnnotation(offset + 5);
        end->add(open);
        open->end_annotation = end;
        sentence->annotations.push_back(end);
      }
    }
    sentence->annotations.push_back(new qor::EndOfStream(offset));
    document->push_back(sentence);
  }
  return document;
}

void BM_WalkAndTestIds(benchmark::State& state) {
  auto const document = make_document(static_cast<int>(state.range(0)));
  std::int64_t nodes = 0;
  for (auto _ : state) {
    int hits = 0;
    for (qor::Annotation& sentence : *document) {
      for (qor::Annotation& node : static_cast<qor::Sentence&>(sentence).annotations) {
        hits += node.has(kTokenLabel | 100) ? 1 : 0;
        ++nodes;
      }
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(nodes);
}
BENCHMARK(BM_WalkAndTestIds)->Arg(1000);

qor::Concept& concept_with_attributes() {
  static qor::Concept concept("Person", 0, 10);
  if (concept.attributes.attributes.empty()) {
    for (char const* key : {"_domain", "_id", "age", "canonical", "city", "first", "gender", "last",
                            "role", "title"}) {
      concept.add(key, std::string(key) + "-value", qor::kOwnList);
    }
  }
  return concept;
}

void BM_GetAttribute(benchmark::State& state) {
  qor::Concept const& concept = concept_with_attributes();
  std::string const present = "gender", absent = "nickname";
  for (auto _ : state) {
    benchmark::DoNotOptimize(concept.get_attribute(present).size() +
                             concept.get_attribute(absent).size());
  }
}
BENCHMARK(BM_GetAttribute);

// The attribute condition of a rule that the matchers test on every candidate
// concept: a literal (argument 0) or a whole-value pattern (argument 1).
void BM_MatchCondition(benchmark::State& state) {
  qor::Concept const& concept = concept_with_attributes();
  std::string const condition = state.range(0) == 0 ? "\"gender-value" : "/gen[a-z]+-value";
  auto const pair = std::make_pair(std::string("gender"), boost::any(condition));
  for (auto _ : state) benchmark::DoNotOptimize(concept.match(pair));
}
BENCHMARK(BM_MatchCondition)->Arg(0)->Arg(1);

void BM_AddAttributes(benchmark::State& state) {
  qor::Attributes source;
  for (char const* key :
       {"title", "role", "last", "gender", "first", "city", "canonical", "age", "_id", "_domain"}) {
    source.add(key, "value");
  }
  for (auto _ : state) {
    qor::Attributes list;
    benchmark::DoNotOptimize(list.add(source));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_AddAttributes);

}  // namespace
