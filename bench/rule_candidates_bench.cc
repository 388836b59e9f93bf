// The per-sentence working and candidate lists of a rule cluster: a domain
// of a few hundred to a few thousand rules, each needing one token label,
// offered to sentences of about thirty distinct labels, three passes per
// sentence as the match driver makes when a sentence changes. The rules'
// pre-filter is a set lookup here, so the figures are the lists' own cost.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/annotation.h"
#include "matching/rule_cluster.h"
#include "support/label_rule.h"

namespace {

using zentak_test::LabelRule;

// Token ids 1..2000, of which a sentence holds 30 drawn at random.
constexpr std::uint32_t kTokenIds = 2000;

qor::RuleCollectionBase make_cluster(int rules, qor::RuleCollectionBaseId kind) {
  qor::RuleCollectionBase cluster("entities", "entities", kind);
  std::mt19937 random(7);
  std::uniform_int_distribution<std::uint32_t> id(1, kTokenIds);
  for (int i = 0; i < rules; ++i) {
    cluster.rules.push_back(
        std::make_shared<LabelRule>("rule_" + std::to_string(i), 0x10000000u | id(random)));
  }
  return cluster;
}

std::vector<std::unique_ptr<qor::Sentence>> make_sentences() {
  std::vector<std::unique_ptr<qor::Sentence>> sentences;
  std::mt19937 random(11);
  std::uniform_int_distribution<std::uint32_t> id(1, kTokenIds);
  for (int s = 0; s < 64; ++s) {
    sentences.push_back(std::make_unique<qor::Sentence>(0, 100));
    while (sentences.back()->encoded_ids.size() < 30) {
      sentences.back()->encoded_ids.insert(0x10000000u | id(random));
    }
  }
  return sentences;
}

template <typename Working>
void run(benchmark::State& state, qor::RuleCollectionBaseId kind) {
  auto const cluster = make_cluster(static_cast<int>(state.range(0)), kind);
  auto const sentences = make_sentences();
  std::size_t next = 0;
  std::size_t handed_out = 0;
  for (auto _ : state) {
    qor::Sentence const* sentence = sentences[next].get();
    next = (next + 1) % sentences.size();
    Working working(cluster);
    for (int pass = 0; pass < 3; ++pass) {
      handed_out += working.get_candidates(sentence).rules().size();
    }
  }
  benchmark::DoNotOptimize(handed_out);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlainCandidates(benchmark::State& state) {
  run<qor::RuleCandidateCollection>(state, qor::kPlainCollection);
}
BENCHMARK(BM_PlainCandidates)->Arg(300)->Arg(3000);

void BM_PriorityGroupCandidates(benchmark::State& state) {
  run<qor::PriorityGroupRuleCandidateCollection>(state, qor::kPriorityGroup);
}
BENCHMARK(BM_PriorityGroupCandidates)->Arg(300)->Arg(3000);

}  // namespace
